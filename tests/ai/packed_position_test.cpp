#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/search/packed_position.h"
#include "board/board.h"

namespace lattix::test {
namespace {

// Everything the packed position claims about the board, checked line by line. original
// maps the packed numbering to the board's lines.
void expectSameAsBoard(const Board& board, const PackedPosition& packed, const PackedLines& lines,
                       const std::vector<std::int32_t>& original, std::int32_t aiPlayer) {
    const std::span<const std::uint16_t> free = board.freeIndices();
    ASSERT_EQ(packed.count, std::int32_t(free.size()));
    EXPECT_EQ(packed.chains, board.chainCount());
    EXPECT_EQ(packed.lead, board.score(aiPlayer) - board.score(1 - aiPlayer));
    EXPECT_EQ(packed.aiToMove, board.current() == aiPlayer);

    std::uint32_t undrawn = 0;
    std::set<std::int32_t> captures;
    for (std::int32_t slot = 0; slot < packed.count; ++slot) {
        const std::int32_t line = packed.lineAt(slot);
        ASSERT_EQ(original[line], free[slot]) << "slot " << slot;
        EXPECT_EQ(packed.slotOf(line), slot);
        std::int32_t a = 0;
        std::int32_t b = 0;
        board.neighbourSides(free[slot], a, b);
        EXPECT_EQ(lines.firstSides(packed.sides, line), a) << "line " << free[slot];
        EXPECT_EQ(lines.secondSides(packed.sides, line), b) << "line " << free[slot];
        undrawn |= 1u << line;
        if (a == 3 || b == 3)
            captures.insert(line);
    }
    EXPECT_EQ(packed.undrawn, undrawn);

    // The undrawn sides of the quads with three sides are exactly the captures.
    std::set<std::int32_t> sidesOfOpen;
    for (std::uint64_t open = PackedLines::openFields(packed.sides); open != 0; open &= open - 1) {
        const std::int32_t field = std::countr_zero(open) / PackedLines::kFieldBits;
        for (std::int32_t line = 0; line < PackedLines::kMaxLines; ++line)
            if ((lines.quadLines[field] & packed.undrawn) >> line & 1)
                sidesOfOpen.insert(line);
    }
    EXPECT_EQ(sidesOfOpen, captures);
}

// Random positions of every size with few enough lines left, packed, then played to the
// end on the board and in packed form side by side.
TEST(PackedPositionTest, FollowsTheBoardToTheEndOfTheGame) {
    std::mt19937 rng(2024);
    for (std::int32_t size = 2; size <= 8; ++size) {
        for (int trial = 0; trial < 40; ++trial) {
            Board board(size);
            const std::int32_t left = 1 + std::int32_t(rng() % PackedLines::kMaxLines);
            while (board.freeCount() > left)
                board.play(board.freeIndices()[rng() % board.freeIndices().size()]);
            const std::int32_t aiPlayer = std::int32_t(rng() % 2);
            PackedLines lines;
            PackedPosition packed = packPosition(board, aiPlayer, lines);
            const std::vector<std::int32_t> original(board.freeIndices().begin(),
                                                     board.freeIndices().end());
            SCOPED_TRACE("size " + std::to_string(size) + ", " + std::to_string(left) +
                         " lines left");
            expectSameAsBoard(board, packed, lines, original, aiPlayer);
            while (packed.count > 0) {
                const std::int32_t slot = std::int32_t(rng() % std::uint32_t(packed.count));
                const std::int32_t before = board.score(board.current());
                const std::int32_t mover = board.current();
                std::int32_t won = 0;
                const PackedPosition next = packed.after(lines, slot, won);
                board.play(original[packed.lineAt(slot)]);
                EXPECT_EQ(won, board.score(mover) - before);
                packed = next;
                expectSameAsBoard(board, packed, lines, original, aiPlayer);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Sixteen lines around thirty-two quads: every field of a packed position in use, each
// quad on its own.
TEST(PackedPositionTest, SixteenLinesAroundThirtyTwoQuadsKeepTheirFieldsApart) {
    Board board(8);
    // Vertical inner lines in every other column: two quads each, none shared. Every other
    // line is drawn, so that each quad has three sides.
    std::vector<std::int32_t> keep;
    for (std::int32_t row = 0; row < 7; ++row)
        for (std::int32_t column = 1; column < 7; column += 2)
            if (std::int32_t(keep.size()) < PackedLines::kMaxLines)
                keep.push_back(row * 15 + 7 + column);
    ASSERT_EQ(std::int32_t(keep.size()), PackedLines::kMaxLines);
    for (std::int32_t line = 0; line < board.lineCount(); ++line)
        if (std::find(keep.begin(), keep.end(), line) == keep.end())
            board.play(line);
    PackedLines lines;
    PackedPosition packed = packPosition(board, 0, lines);
    const std::vector<std::int32_t> original(board.freeIndices().begin(),
                                             board.freeIndices().end());
    expectSameAsBoard(board, packed, lines, original, 0);
    for (std::int32_t slot = 0; slot < packed.count; ++slot) {
        EXPECT_EQ(lines.firstSides(packed.sides, packed.lineAt(slot)), 3);
        EXPECT_EQ(lines.secondSides(packed.sides, packed.lineAt(slot)), 3);
    }
    // Each line closes its two quads, the last field's among them, and the others stay open.
    while (packed.count > 0) {
        const std::int32_t slot = packed.count - 1;
        const std::int32_t line = original[packed.lineAt(slot)];
        std::int32_t won = 0;
        packed = packed.after(lines, slot, won);
        board.play(line);
        EXPECT_EQ(won, 2);
        expectSameAsBoard(board, packed, lines, original, 0);
    }
}

} // namespace
} // namespace lattix::test
