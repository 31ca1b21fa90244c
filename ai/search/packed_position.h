#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/board.h"
#include "board/geometry.h"
#include "board/side_counts.h"

namespace lattix {

// The last few undrawn lines of a position, packed so that the search plays them by adding
// to a register instead of writing to the board.
//
// Every quad next to an undrawn line gets a 2-bit field of drawn sides in one 64-bit word;
// the quads further away are complete and change nothing any more. Drawing a line adds its
// step, a 1 in the field of each of its quads; a quad it closes has no undrawn side left to
// be read for, so its field is set back to 0 instead of overflowing into the next one. A
// line on the edge of the board has one quad: its second field is the last one, which no
// step touches and so stays 0.
struct PackedLines {
    // Lines numbered in 4 bits. Their 32 ends fill the 32 fields only when every line has two
    // quads; a line on the edge leaves the last field free, and the untouched field is that.
    static constexpr std::int32_t kMaxLines = 16;
    static constexpr std::int32_t kFieldBits = 2;
    static constexpr std::int32_t kUntouchedShift = 62;

    std::array<std::uint64_t, kMaxLines> step;
    std::array<std::uint8_t, kMaxLines> firstShift; // of the line's quads' fields
    std::array<std::uint8_t, kMaxLines> secondShift;
    // Per field the lines around its quad, one bit each (for the untouched field, nothing
    // that is read).
    std::array<std::uint16_t, 2 * kMaxLines> quadLines;
    // packPosition()'s way from a quad of the board (every quad of the largest board, and the
    // absent quad after the last) to its field while it packs; −1 for every quad in between.
    std::array<std::int8_t, geometry::quadCount(geometry::kMaxSize) + 1> fieldOfQuad;

    PackedLines() { fieldOfQuad.fill(-1); }

    std::int32_t firstSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> firstShift[line] & 3);
    }
    std::int32_t secondSides(std::uint64_t sides, std::int32_t line) const {
        return std::int32_t(sides >> secondShift[line] & 3);
    }

    // The lowest bit of every field whose quad has three sides drawn.
    static std::uint64_t openFields(std::uint64_t sides) {
        return sides & sides >> 1 & 0x5555'5555'5555'5555u;
    }
};

// One node of such a position. The lines are numbered 0 .. count − 1 as they stood in the
// board's free order when the position was packed; free lists them, 4 bits each, in the
// order that the board's swap-removal would have left them by now.
struct PackedPosition {
    std::uint64_t sides;
    std::uint64_t free;
    std::int32_t count;
    std::int32_t chains;   // quads with exactly two sides drawn
    std::int32_t lead;     // quads of the computer's side minus those of the other
    std::uint16_t undrawn; // one bit per line
    bool aiToMove;

    // The position's value for the side to move, as Searcher::evaluate() gives it.
    std::int32_t value() const { return (aiToMove ? 1 : -1) * (lead * 100 + chains); }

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
    PackedPosition after(const PackedLines& lines, std::int32_t slot, std::int32_t& won) const {
        const std::int32_t line = lineAt(slot);
        const std::int32_t a = lines.firstSides(sides, line);
        const std::int32_t b = lines.secondSides(sides, line);
        won = rules::quadsWon(a, b);
        PackedPosition next;
        // A field at 3 goes to 0: 1 added, 4 taken away (for the last field, the carry out of
        // the word and the 4 taken away both vanish).
        const std::uint64_t step = lines.step[line];
        next.sides = sides + step - ((step & PackedLines::openFields(sides)) << 2);
        next.free = freeWithout(slot);
        next.count = count - 1;
        next.chains = chains + rules::chainsChange(a, b);
        next.lead = lead + (aiToMove ? won : -won);
        next.undrawn = std::uint16_t(undrawn & ~(1u << line));
        next.aiToMove = won > 0 ? aiToMove : !aiToMove;
        return next;
    }
};

// Packs the board's undrawn lines, at most PackedLines::kMaxLines of them, into lines and the
// position it returns. The board has two players; aiPlayer is 0 or 1.
PackedPosition packPosition(const Board& board, std::int32_t aiPlayer, PackedLines& lines);

} // namespace lattix
