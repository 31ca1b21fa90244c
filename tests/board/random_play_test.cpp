#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/failure.h"
#include "tests/board/board_checks.h"

namespace lattix::test {
namespace {

class RandomPlayTest : public ::testing::TestWithParam<std::int32_t> {};

// A random walk of moves, take-backs and refused operations. After every step the board
// keeps its invariants; every undo brings back exactly the position before its move, free-set
// order included; a refused operation changes nothing.
TEST_P(RandomPlayTest, WalkKeepsInvariantsAndUndoRestoresExactly) {
    const std::int32_t n = GetParam();
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed * 1000 + std::uint32_t(n));
        Board board(n);
        const BoardState fresh = stateOf(board);
        std::vector<BoardState> beforeMove; // one per history entry
        const std::int32_t steps = 3 * board.lineCount();
        for (std::int32_t step = 0; step < steps; ++step) {
            const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
            if (roll < 60 && board.freeCount() > 0) {
                beforeMove.push_back(stateOf(board));
                board.play(randomFreeLine(board, rng));
            } else if (roll < 70) {
                // A drawn line when there is one, else a line beyond the board.
                const auto history = board.history();
                const std::int32_t line = history.empty()
                                              ? board.lineCount() + roll
                                              : history[std::uniform_int_distribution<std::size_t>(
                                                    0, history.size() - 1)(rng)];
                const BoardState before = stateOf(board);
                EXPECT_THROW(board.play(line), Failure);
                ASSERT_EQ(stateOf(board), before) << "refused play of " << line;
            } else if (board.historyCount() == 0) {
                EXPECT_THROW(board.undo(), Failure);
                ASSERT_EQ(stateOf(board), fresh);
            } else {
                board.undo();
                ASSERT_EQ(stateOf(board), beforeMove.back()) << "at step " << step;
                beforeMove.pop_back();
            }
            ASSERT_TRUE(holdsInvariants(board)) << "at step " << step;
        }

        // The walk's position is the one that its history alone produces.
        Board replay(n);
        for (const std::int32_t line : board.history())
            replay.play(line);
        EXPECT_EQ(stateOf(replay), stateOf(board));

        while (board.historyCount() > 0)
            board.undo();
        EXPECT_EQ(stateOf(board), fresh);
    }
}

// Whole games to the last line, then taken back to the first.
TEST_P(RandomPlayTest, FullGameAndBackAgain) {
    const std::int32_t n = GetParam();
    std::mt19937 rng{std::uint32_t(n)};
    Board board(n);
    std::vector<BoardState> beforeMove;
    while (board.freeCount() > 0) {
        beforeMove.push_back(stateOf(board));
        board.play(randomFreeLine(board, rng));
    }
    ASSERT_TRUE(holdsInvariants(board));
    EXPECT_EQ(board.score(0) + board.score(1), board.quadCount());
    EXPECT_EQ(board.chainCount(), 0);
    for (const Quad& quad : board.quads())
        EXPECT_NE(quad.owner, 0);
    while (board.historyCount() > 0) {
        board.undo();
        ASSERT_EQ(stateOf(board), beforeMove.back());
        beforeMove.pop_back();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomPlayTest, ::testing::ValuesIn(allSizes()),
                         [](const auto& info) {
                             return std::string("N") + std::to_string(info.param);
                         });

} // namespace
} // namespace lattix::test
