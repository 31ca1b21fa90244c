#include "board/board.h"

#include <cassert>

#include "board/failure.h"

namespace lattix {

Board::Board(std::int32_t size, std::int32_t playerCount)
    : size_(size), history_(size_t(2 * size * size - 2 * size)),
      lines_(size_t(2 * size * size - 2 * size)), freeLines_(lines_.size()),
      sortScratch_(lines_.size()), quads_(size_t((size - 1) * (size - 1))),
      lineCount_(2 * size * size - 2 * size), quadCount_((size - 1) * (size - 1)),
      freeCount_(lineCount_), scores_(size_t(playerCount), 0), playerCount_(playerCount) {
    assert(size >= 2 && playerCount >= 1);
    for (std::int32_t i = 0; i < lineCount_; ++i) {
        lines_[i].index = i;
        lines_[i].freeSlot = i;
        freeLines_[i] = &lines_[i];
    }
    for (std::int32_t q = 0; q < quadCount_; ++q) {
        const std::int32_t f = q + size * (q / (size - 1));
        quads_[q].setSides(lines_[f], lines_[f + size - 1], lines_[f + size],
                           lines_[f + 2 * size - 1]);
    }
    for (Line& line : lines_)
        line.base = freeCount_;
}

void Board::play(std::int32_t line) {
    if (line < 0 || line >= lineCount_ || lines_[line].isDrawn())
        throw Failure(kInvalidMove);
    setLine(line, true);
    history_[historyCount_++] = line;
}

void Board::undo() {
    if (historyCount_ < 1)
        throw Failure(kUndoLimitExceeded);
    const std::int32_t line = history_[--historyCount_];
    if (lines_[line].isDrawn())
        setLine(line, false);
}

std::int32_t Board::lastMove() const {
    return historyCount_ > 0 ? history_[historyCount_ - 1] : -1;
}

void Board::setLine(std::int32_t index, bool draw) {
    Line& line = lines_[index];
    if (draw) {
        line.owner = std::int8_t(current_ + 1);
        const int won = line.settleOwners();
        if (won > 0)
            scores_[current_] += won; // a capture keeps the move
        else
            ++current_;
        chains_ += line.chainDelta();
        removeFree(index);
    } else {
        // Erasing is the exact inverse only for the newest line, the one that undo() erases.
        chains_ -= line.chainDelta();
        const int lost = line.closedCount();
        line.owner = 0;
        line.settleOwners();
        if (lost > 0)
            scores_[current_] -= lost;
        else
            --current_;
        restoreFree(index);
    }
    if (current_ >= playerCount_)
        current_ = 0;
    else if (current_ < 0)
        current_ = playerCount_ - 1;
}

// Swap-removal. The removed line keeps its slot and the vacated end keeps pointing at the
// moved line: restoreFree() needs both to put the order back exactly.
void Board::removeFree(std::int32_t index) {
    const std::int32_t slot = lines_[index].freeSlot;
    --freeCount_;
    freeLines_[slot] = freeLines_[freeCount_];
    freeLines_[slot]->freeSlot = slot;
}

void Board::restoreFree(std::int32_t index) {
    Line& line = lines_[index];
    freeLines_[line.freeSlot] = &line;
    freeLines_[freeCount_]->freeSlot = freeCount_;
    ++freeCount_;
}

void Board::copyFrom(const Board& source) {
    assert(source.size_ == size_);
    for (std::int32_t i = 0; i < lineCount_; ++i) {
        lines_[i].base = source.lines_[i].base;
        lines_[i].owner = source.lines_[i].owner;
    }
    for (std::int32_t q = 0; q < quadCount_; ++q)
        quads_[q].owner = source.quads_[q].owner;
}

const Quad& Board::quadAt(std::int32_t quad, std::int32_t& column, std::int32_t& row) const {
    column = quad % (size_ - 1);
    row = quad / (size_ - 1);
    return quads_[quad];
}

} // namespace lattix
