// The board's symmetries: a position and each of its rotations and reflections share one key,
// and a line named in the image that the key stands for comes back as the same move on each.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/board/board_checks.h"

namespace lattix::test {
namespace {

TEST(BoardSymmetry, EachSymmetryIsUndoneByItsInverse) {
    for (const std::int32_t n : {2, 3, 4, 5, 8}) {
        const Board board(n);
        for (int s = 0; s < Board::kSymmetries; ++s)
            for (std::int32_t line = 0; line < board.lineCount(); ++line)
                ASSERT_EQ(board.lineImage(board.lineImage(line, s), Board::inverseSymmetry(s)),
                          line)
                    << n << " dots, symmetry " << s << ", line " << line;
    }
}

// A line kept as its image under one board's keySymmetry() and mapped back on a rotated or
// reflected copy of that board is free there, and drawing it gives the key that drawing the
// line gives on the first board: the same move. In positions that are their own images (the
// fresh board, early in a game) it may be another line, as good as the first.
TEST(BoardSymmetry, ALineKeptInTheKeysImageIsTheSameMoveOnEveryImageOfThePosition) {
    std::mt19937 rng(17);
    for (const std::int32_t n : {2, 3, 4, 5, 6, 7}) {
        for (int trial = 0; trial < 12; ++trial) {
            Board board(n);
            playRandomMoves(board, std::int32_t(rng() % std::uint32_t(board.lineCount())), rng);
            for (int t = 0; t < Board::kSymmetries; ++t) {
                SCOPED_TRACE(std::to_string(n) + " dots, trial " + std::to_string(trial) +
                             ", symmetry " + std::to_string(t));
                Board image(n);
                for (const std::int32_t line : board.history())
                    image.play(board.lineImage(line, t));
                ASSERT_EQ(image.linesKey(), board.linesKey());
                for (const std::int32_t line : board.freeIndices()) {
                    const std::int32_t kept = board.lineImage(line, board.keySymmetry());
                    const std::int32_t back =
                        image.lineImage(kept, Board::inverseSymmetry(image.keySymmetry()));
                    ASSERT_TRUE(image.isFree(back)) << "line " << line;
                    EXPECT_EQ(image.linesKeyWith(back), board.linesKeyWith(line)) << line;
                }
            }
        }
    }
}

// The search draws with playFree(), which leaves the lines' owners alone: isFree() follows it.
TEST(BoardSymmetry, IsFreeFollowsTheSearchsMovesAndTheirTakeBack) {
    std::mt19937 rng(5);
    Board board(5);
    playRandomMoves(board, 10, rng);
    auto expectFreeExactlyAsTheFreeSet = [&] {
        std::vector<bool> free(std::size_t(board.lineCount()), false);
        for (const std::int32_t line : board.freeIndices())
            free[std::size_t(line)] = true;
        for (std::int32_t line = 0; line < board.lineCount(); ++line)
            ASSERT_EQ(board.isFree(line), free[std::size_t(line)]) << "line " << line;
    };
    expectFreeExactlyAsTheFreeSet();
    for (int k = 0; k < 20; ++k) {
        board.playFree(randomFreeLine(board, rng));
        expectFreeExactlyAsTheFreeSet();
    }
    for (int k = 0; k < 20; ++k) {
        board.undoLast();
        expectFreeExactlyAsTheFreeSet();
    }
    EXPECT_EQ(board.freeCount(), board.lineCount() - 10);
}

} // namespace
} // namespace lattix::test
