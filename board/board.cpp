#include "board/board.h"

#include <cassert>

#include "board/failure.h"

namespace lattix {

Board::Board(std::int32_t size, std::int32_t playerCount)
    : size_(size), history_(size_t(2 * size * size - 2 * size)),
      lines_(size_t(2 * size * size - 2 * size)), freeLines_(lines_.size()),
      sortScratch_(lines_.size()), quads_(size_t((size - 1) * (size - 1))),
      lineQuads_(lines_.size()), quadSides_(quads_.size() + 1, 0), freeIndex_(lines_.size()),
      lineCount_(2 * size * size - 2 * size), quadCount_((size - 1) * (size - 1)),
      freeCount_(lineCount_), scores_(size_t(playerCount), 0), playerCount_(playerCount) {
    assert(size >= 2 && playerCount >= 1);
    for (std::int32_t i = 0; i < lineCount_; ++i) {
        lines_[i].index = i;
        lines_[i].freeSlot = i;
        freeLines_[i] = &lines_[i];
        freeIndex_[i] = std::uint16_t(i);
    }
    for (std::int32_t q = 0; q < quadCount_; ++q) {
        const std::int32_t f = q + size * (q / (size - 1));
        quads_[q].setSides(lines_[f], lines_[f + size - 1], lines_[f + size],
                           lines_[f + 2 * size - 1]);
    }
    for (std::int32_t i = 0; i < lineCount_; ++i)
        for (int slot = 0; slot < 2; ++slot) {
            const Quad* quad = lines_[i].neighbours[slot];
            lineQuads_[i][slot] = std::uint16_t(quad ? quad - quads_.data() : quadCount_);
        }
    for (Line& line : lines_)
        line.base = freeCount_;
}

std::int32_t Board::lastMove() const {
    return historyCount_ > 0 ? history_[historyCount_ - 1] : -1;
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
