#pragma once

#include <array>
#include <bit>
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
    // Per field the lines around its quad, one bit each.
    std::array<std::uint16_t, 2 * kMaxLines> quadLines;

    std::int32_t firstSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> firstShift[line] & 7);
    }
    std::int32_t secondSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> secondShift[line] & 7);
    }

    // The lowest bit of every field whose quad has three sides drawn.
    static std::uint64_t openFields(std::uint64_t sides) {
        constexpr std::uint64_t kLowBits = 0x1249'2492'4924'9249u; // bits 0, 3, .., 60
        return sides & sides >> 1 & ~(sides >> 2) & kLowBits;
    }
};

// One node of such a position. The lines are numbered 0 .. count − 1 as they stood in the
// board's free order when the position was packed; free lists them, 4 bits each, in the
// order that the board's swap-removal would have left them by now.
struct SmallPosition {
    std::uint64_t sides;
    std::uint64_t free;
    std::int32_t count;
    std::int32_t chains;   // quads with exactly two sides drawn
    std::int32_t lead;     // quads of the computer's side minus those of the other
    std::uint16_t undrawn; // one bit per line
    bool aiToMove;

    std::int32_t lineAt(std::int32_t slot) const { return std::int32_t(free >> 4 * slot & 15); }
    // The slot of an undrawn line: the lowest 4-bit field of free that equals it. (Fields at
    // count and above may hold anything; they lie above the line's own.)
    std::int32_t slotOf(std::int32_t line) const {
        constexpr std::uint64_t kOnes = 0x1111'1111'1111'1111u;
        const std::uint64_t x = free ^ std::uint64_t(line) * kOnes;
        const std::uint64_t zero = (x - kOnes) & ~x & kOnes << 3;
        return std::countr_zero(zero) / 4;
    }

    // The free lines once the one in slot is drawn: the last takes its place.
    std::uint64_t freeWithout(std::int32_t slot) const {
        const std::uint64_t last = free >> 4 * (count - 1) & 15;
        return (free & ~(std::uint64_t(15) << 4 * slot)) | last << 4 * slot;
    }

    // The position once the line in slot is drawn; won is set to the quads that closes, and
    // if there are any, the same side moves again.
    SmallPosition after(const SmallLines& lines, std::int32_t slot, std::int32_t& won) const {
        const std::int32_t line = lineAt(slot);
        SmallPosition next;
        next.sides = sides + lines.step[line];
        const std::int32_t a = lines.firstSides(next.sides, line);
        const std::int32_t b = lines.secondSides(next.sides, line);
        won = (a == 4) + (b == 4);
        next.free = freeWithout(slot);
        next.count = count - 1;
        next.chains = chains + (a == 2) + (b == 2) - (a == 3) - (b == 3);
        next.lead = lead + (aiToMove ? won : -won);
        next.undrawn = std::uint16_t(undrawn & ~(1u << line));
        next.aiToMove = won > 0 ? aiToMove : !aiToMove;
        return next;
    }
};

// Packs the board's undrawn lines, at most SmallLines::kMaxLines of them, into lines and the
// position it returns. The board has two players; aiPlayer is 0 or 1.
SmallPosition packSmall(const Board& board, std::int32_t aiPlayer, SmallLines& lines);

} // namespace lattix
