#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

namespace lattix {

// The last few undrawn lines of a position, packed so that the search plays them by adding
// to a register instead of writing to the board.
//
// Every quad next to an undrawn line gets a 3-bit field of drawn sides in one 64-bit word;
// the quads further away are complete and change nothing any more. Drawing a line adds its
// step, a 1 in the field of each of its quads. A line on the edge of the board has one quad:
// its second field is the last one, which no step touches and so stays 0.
struct SmallLines {
    static constexpr std::int32_t kMaxLines = 10; // two quads each, 3 bits a quad: 60 bits

    std::array<std::uint64_t, kMaxLines> step;
    std::array<std::uint8_t, kMaxLines> firstShift; // of the line's quads' fields
    std::array<std::uint8_t, kMaxLines> secondShift;

    std::int32_t firstSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> firstShift[line] & 7);
    }
    std::int32_t secondSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> secondShift[line] & 7);
    }
};

// One node of such a position. The lines are numbered 0 .. count − 1 as they stood in the
// board's free order when the position was packed; free lists them, 4 bits each, in the
// order that the board's swap-removal would have left them by now.
struct SmallPosition {
    std::uint64_t sides;
    std::uint64_t free;
    std::int32_t count;
    std::int32_t chains; // quads with exactly two sides drawn
    std::int32_t lead;   // quads of the computer's side minus those of the other
    bool aiToMove;

    std::int32_t lineAt(std::int32_t slot) const { return std::int32_t(free >> 4 * slot & 15); }

    // The free lines once the one in slot is drawn: the last takes its place.
    std::uint64_t freeWithout(std::int32_t slot) const {
        const std::uint64_t last = free >> 4 * (count - 1) & 15;
        return (free & ~(std::uint64_t(15) << 4 * slot)) | last << 4 * slot;
    }
};

// Packs the board's undrawn lines, at most SmallLines::kMaxLines of them, into lines and the
// position it returns. The board has two players; aiPlayer is 0 or 1.
SmallPosition packSmall(const Board& board, std::int32_t aiPlayer, SmallLines& lines);

} // namespace lattix
