/*
 * Builds a board's fixed tables from the numbering in board/geometry.h: the links between lines
 * and quads, and each line's image and key under eight symmetries. The constructor fills them
 * before any move, and setLine() in board/board.h then reads the links and keys to update side
 * counts and position keys. copyFrom() carries over only what painting needs.
 */
#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "board/failure.h"
#include "board/geometry.h"

namespace lattix {

namespace {

// splitmix64's finaliser: well spread 64-bit keys from small numbers, the same on every run.
std::uint64_t mixBits(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Dot (row, column) under symmetry s of a grid of size × size dots: s & 4 swaps row and
// column, s & 2 mirrors the row, s & 1 the column. The eight combinations are the rotations
// and reflections of the square.
void transform(std::int32_t size, int s, std::int32_t& row, std::int32_t& column) {
    if (s & 4)
        std::swap(row, column);
    if (s & 2)
        row = size - 1 - row;
    if (s & 1)
        column = size - 1 - column;
}

// The index of the line that symmetry s makes of line index.
std::int32_t imageOf(std::int32_t size, std::int32_t index, int s) {
    geometry::LineEnds ends = geometry::lineEnds(size, index);
    transform(size, s, ends.first.row, ends.first.column);
    transform(size, s, ends.second.row, ends.second.column);
    const geometry::Dot first = {std::min(ends.first.row, ends.second.row),
                                 std::min(ends.first.column, ends.second.column)};
    return std::int32_t(geometry::lineAt(size, first.row, first.column, !ends.horizontal()));
}

} // namespace

Board::Board(std::int32_t size, std::int32_t playerCount)
    : size_(size), history_(size_t(geometry::lineCount(size))),
      lines_(size_t(geometry::lineCount(size))), quads_(size_t(geometry::quadCount(size))),
      lineQuads_(lines_.size()), quadSides_(quads_.size() + 1, 0), freeIndex_(lines_.size()),
      lineKeys_(lines_.size()), lineImages_(lines_.size()), lineCount_(2 * size * size - 2 * size),
      quadCount_((size - 1) * (size - 1)), freeCount_(lineCount_), scores_(size_t(playerCount), 0),
      playerCount_(playerCount) {
    assert(size >= 2 && playerCount >= 1);
    for (std::int32_t i = 0; i < lineCount_; ++i) {
        lines_[i].index = i;
        lines_[i].freeSlot = i;
        freeIndex_[i] = std::uint16_t(i);
    }
    for (std::int32_t q = 0; q < quadCount_; ++q) {
        const std::array<std::int32_t, 4> sides = geometry::quadSides(size, q);
        // Rising quad order gives slot 0 to the upper or left quad, and an edge line's only quad
        // lands there too, so setLine() can use slot 0 untested.
        quads_[q].setSides(lines_[sides[0]], lines_[sides[1]], lines_[sides[2]], lines_[sides[3]]);
    }
    for (std::int32_t i = 0; i < lineCount_; ++i)
        for (int s = 0; s < kSymmetries; ++s) {
            lineImages_[i][s] = std::uint16_t(imageOf(size, i, s));
            lineKeys_[i][s] = mixBits(std::uint64_t(lineImages_[i][s]) + 1);
        }
    for (std::int32_t i = 0; i < lineCount_; ++i)
        for (int slot = 0; slot < 2; ++slot) {
            const Quad* quad = lines_[i].neighbours[slot];
            lineQuads_[i][slot] = std::uint16_t(quad ? quad - quads_.data() : quadCount_);
        }
    for (Line& line : lines_)
        line.base = freeCount_;
    assert(keyImagesFault() == nullptr);
}

std::int32_t Board::lastMove() const {
    return historyCount_ > 0 ? history_[historyCount_ - 1] : -1;
}

void Board::copyFrom(const Board& source) {
    assert(source.size_ == size_);
    // The neighbour links are left out, because the source's point into its own arrays.
    for (std::int32_t i = 0; i < lineCount_; ++i) {
        lines_[i].base = source.lines_[i].base;
        lines_[i].owner = source.lines_[i].owner;
    }
    for (std::int32_t q = 0; q < quadCount_; ++q)
        quads_[q].owner = source.quads_[q].owner;
}

const Quad& Board::quadAt(std::int32_t quad, std::int32_t& column, std::int32_t& row) const {
    // At size 4, quad 5 is column 2, row 1.
    column = quad % (size_ - 1);
    row = quad / (size_ - 1);
    return quads_[quad];
}

} // namespace lattix
