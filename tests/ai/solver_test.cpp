#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include "ai/engine.h"
#include "ai/search/move_values.h"
#include "ai/search/ordering.h"
#include "ai/search/searcher.h"
#include "ai/solver/solver.h"
#include "ai/solver/solver_board.h"
#include "ai/tables/memory_plan.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/ai/random_positions.h"
#include "tests/support/pooled_searcher.h"
#include "yardstick/reference_engine.h"

namespace lattix::test {
namespace {

constexpr std::int32_t kLongTime = 600'000;

// Under a sanitizer or valgrind every case runs some of its trials: the same positions, fewer
// of them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::int32_t kSanitizerShare = 4;
#else
constexpr std::int32_t kSanitizerShare = 1;
#endif
std::int32_t trialShare() {
#if __has_include(<valgrind/valgrind.h>)
    if (RUNNING_ON_VALGRIND)
        return 10;
#endif
    return kSanitizerShare;
}

// Random lines that give no quad a third side, until left lines are left or none is safe:
// the quiet positions of a game's middle, where the solver's work lies.
std::vector<std::int32_t> safeMoves(std::int32_t size, std::int32_t left, std::mt19937& rng) {
    Board board(size);
    std::vector<std::int32_t> moves;
    while (board.freeCount() > left) {
        std::vector<std::int32_t> safe;
        for (const std::int32_t line : board.freeIndices()) {
            std::int32_t a = 0;
            std::int32_t b = 0;
            board.neighbourSides(line, a, b);
            if (a < 2 && b < 2)
                safe.push_back(line);
        }
        if (safe.empty())
            break;
        const std::int32_t line = safe[rng() % safe.size()];
        board.play(line);
        moves.push_back(line);
    }
    return moves;
}

// The plain search's value of one root move at the depth of every line left, with the whole
// window, on a searcher of its own.
std::int32_t plainValue(Searcher& searcher, std::int32_t line) {
    Board& board = *searcher.board;
    const std::int32_t depth = board.freeCount();
    const std::int32_t mover = board.current();
    board.play(line);
    const bool capture = board.current() == mover;
    const std::int32_t reply = board.freeCount() > 0
                                   ? searcher.search(capture ? depth : depth - 1,
                                                     Searcher::kRootAlpha, Searcher::kRootBeta)
                                   : searcher.evaluate();
    board.undo();
    return capture ? reply : -reply;
}

// The same move's value by the plain transcription of the rules, which has no table.
std::int32_t referenceValue(std::int32_t size, const std::vector<std::int32_t>& moves,
                            std::int32_t line) {
    reference::Board board(size);
    for (const std::int32_t played : moves)
        board.play(played);
    const std::int32_t depth = board.freeCount();
    const std::int32_t mover = board.current();
    board.play(line);
    const bool capture = board.current() == mover;
    reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = mover;
    std::int32_t reply = searcher.evaluate();
    if (board.freeCount() > 0)
        searcher.deepen(capture ? depth : depth - 1,
                        [&](const reference::Iteration& it) { reply = it.value; });
    return capture ? reply : -reply;
}

struct SolveCase {
    const char* name;
    std::int32_t size;
    std::int32_t fewestLeft; // lines left, from fewest to most
    std::int32_t mostLeft;
    bool quiet; // safe moves only; else random moves, captures open and all
    std::int32_t trials;
    std::int32_t threads;       // 0: every hardware thread
    std::int32_t referenceUpTo; // lines left up to which the transcription checks too
    friend void PrintTo(const SolveCase& c, std::ostream* out) { *out << c.name; }
};

// The lines of one of the case's positions: its lines left drawn from its span, its moves
// safe ones or any.
std::vector<std::int32_t> caseMoves(const SolveCase& c, std::mt19937& rng) {
    const std::int32_t span = c.mostLeft - c.fewestLeft + 1;
    const std::int32_t left = c.fewestLeft + std::int32_t(rng() % std::uint32_t(span));
    const std::int32_t lines = geometry::lineCount(c.size);
    return c.quiet ? safeMoves(c.size, left, rng) : trial::randomMoves(c.size, lines - left, rng);
}

class SolverAgainstThePlainSearch : public ::testing::TestWithParam<SolveCase> {};

// Every move's value, and so the margin and the moves that keep it, is the plain search's at
// the depth of every line left, and the moves come in its order: best first, ties in the
// search's order, so that the first is the move the plain search plays.
TEST_P(SolverAgainstThePlainSearch, GivesEveryMovesValueInTheSameOrder) {
    const SolveCase& c = GetParam();
    std::mt19937 rng(std::uint32_t(c.size * 131 + c.mostLeft * 7 + c.threads));
    const std::int32_t threads = c.threads > 0 ? c.threads : hardwareThreads();
    std::int32_t tied = 0; // positions with more than one best move
    for (std::int32_t trial = 0; trial < c.trials; ++trial) {
        const std::vector<std::int32_t> moves = caseMoves(c, rng);
        if (trial % trialShare() != 0)
            continue;
        Board board(c.size);
        for (const std::int32_t line : moves)
            board.play(line);
        if (board.freeCount() == 0)
            continue;
        SearchPool pool(threads);
        pool.start();
        Solver solver(8, Backing::OnFirstTouch, threads);
        const MoveValues values = solver.valueEveryMove(pool, board, board.freeCount(), kLongTime);
        ASSERT_TRUE(values.complete());
        ASSERT_EQ(std::int32_t(values.moves.size()), board.freeCount());
        EXPECT_EQ(board.historyCount(), std::int32_t(moves.size())) << "the board is as it was";

        std::vector<std::int32_t> order(std::size_t(board.freeCount()));
        orderedMoves(board, order.data(), std::int32_t(order.size()));
        test::PooledSearcher plainPool({1, 8});
        Searcher& plain = plainPool.searcher;
        plain.board = &board;
        plain.aiPlayer = board.current();
        std::vector<MoveValue> expected;
        for (const std::int32_t line : order)
            expected.push_back({line, plainValue(plain, line), true});
        orderByValue(expected);
        tied += expected.size() > 1 && expected[1].value == expected[0].value;
        const std::string where = "trial " + std::to_string(trial) + ", " +
                                  std::to_string(board.freeCount()) + " lines left";
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(values.moves[k].line, expected[k].line) << where << ", place " << k;
            EXPECT_EQ(values.moves[k].value, expected[k].value) << where << ", place " << k;
            if (board.freeCount() <= c.referenceUpTo) {
                EXPECT_EQ(values.moves[k].value,
                          referenceValue(c.size, moves, values.moves[k].line))
                    << where << ", line " << values.moves[k].line;
            }
        }
    }
    EXPECT_GT(tied, 0) << "no position had two best moves";
}

// The best moves alone: the same best value and the same moves that keep it, in the same order,
// the value asked for, and every other move either with its value or below the best.
TEST_P(SolverAgainstThePlainSearch, GivesTheBestMovesAloneAsEveryMovesValuesHaveThem) {
    const SolveCase& c = GetParam();
    std::mt19937 rng(std::uint32_t(c.size * 97 + c.mostLeft * 5 + c.threads));
    const std::int32_t threads = c.threads > 0 ? c.threads : hardwareThreads();
    std::int32_t below = 0; // moves left below the best
    for (std::int32_t trial = 0; trial < c.trials; ++trial) {
        const std::vector<std::int32_t> moves = caseMoves(c, rng);
        const std::uint32_t pick = rng();
        if (trial % trialShare() != 0)
            continue;
        Board board(c.size);
        for (const std::int32_t line : moves)
            board.play(line);
        if (board.freeCount() == 0)
            continue;
        const std::int32_t asked = board.freeIndices()[pick % std::uint32_t(board.freeCount())];
        SearchPool pool(threads);
        pool.start();
        Solver every(8, Backing::OnFirstTouch, threads);
        const MoveValues expected = every.valueEveryMove(pool, board, board.freeCount(), kLongTime);
        Solver best(8, Backing::OnFirstTouch, threads);
        const MoveValues values = best.valueBestMoves(pool, board, kLongTime, asked);
        ASSERT_TRUE(values.bestKnown());
        ASSERT_EQ(values.moves.size(), expected.moves.size());
        EXPECT_EQ(board.historyCount(), std::int32_t(moves.size())) << "the board is as it was";
        const std::string where = "trial " + std::to_string(trial) + ", " +
                                  std::to_string(board.freeCount()) + " lines left";
        const std::int32_t count = expected.bestCount();
        ASSERT_EQ(values.bestCount(), count) << where;
        for (std::int32_t k = 0; k < count; ++k) {
            EXPECT_EQ(values.moves[std::size_t(k)].line, expected.moves[std::size_t(k)].line)
                << where << ", place " << k;
            EXPECT_EQ(values.moves[std::size_t(k)].value, expected.moves[std::size_t(k)].value)
                << where << ", place " << k;
        }
        const std::int32_t bestValue = expected.moves.front().value;
        for (const MoveValue& move : values.moves) {
            const auto same = std::find_if(expected.moves.begin(), expected.moves.end(),
                                           [&](const MoveValue& e) { return e.line == move.line; });
            ASSERT_NE(same, expected.moves.end());
            if (move.known) {
                EXPECT_EQ(move.value, same->value) << where << ", line " << move.line;
            } else {
                EXPECT_TRUE(move.belowBest) << where << ", line " << move.line;
                EXPECT_NE(move.line, asked) << where;
                EXPECT_LT(same->value, bestValue) << where << ", line " << move.line;
                ++below;
            }
        }
    }
    EXPECT_GT(below, 0) << "no move was left below the best";
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SolverAgainstThePlainSearch,
    ::testing::Values(SolveCase{"ThreeDots", 3, 1, 12, false, 200, 1, 10},
                      SolveCase{"ThreeDotsQuiet", 3, 6, 12, true, 60, 2, 10},
                      SolveCase{"FourDots", 4, 4, 18, false, 150, 1, 10},
                      SolveCase{"FourDotsQuiet", 4, 10, 19, true, 100, 1, 10},
                      SolveCase{"FourDotsQuietTwoThreads", 4, 10, 19, true, 60, 2, 0},
                      SolveCase{"FourDotsQuietFourThreads", 4, 10, 19, true, 60, 4, 0},
                      SolveCase{"FourDotsEveryThread", 4, 6, 18, false, 60, 0, 0},
                      SolveCase{"FiveDots", 5, 6, 20, false, 60, 1, 9},
                      SolveCase{"FiveDotsQuiet", 5, 14, 22, true, 30, 1, 0},
                      SolveCase{"FiveDotsQuietTwoThreads", 5, 14, 22, true, 20, 2, 0},
                      SolveCase{"FiveDotsQuietFourThreads", 5, 14, 22, true, 20, 4, 0},
                      SolveCase{"FiveDotsQuietEveryThread", 5, 14, 22, true, 20, 0, 0},
                      SolveCase{"SixDotsFewLeft", 6, 6, 18, false, 40, 2, 0},
                      SolveCase{"SixDotsQuiet", 6, 12, 18, true, 20, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The key is the same for every image of a position under the board's rotations and
// reflections, and for a corner with its other edge line drawn; a line named in the key's
// image is the line it came from.
TEST(SolverPosition, KeysEveryImageAndCornerAlike) {
    std::mt19937 rng(5);
    for (std::int32_t size = 3; size <= 6; ++size) {
        const SolverGeometry& geometry = solverGeometry(size);
        Board board(size);
        for (std::int32_t trial = 0; trial < 30; ++trial) {
            const std::vector<std::int32_t> moves =
                trial::randomMoves(size, std::int32_t(rng() % 12), rng);
            SolverPosition position(geometry);
            for (const std::int32_t line : moves)
                position.play(line);
            int symmetry = 0;
            std::uint32_t swapped = 0;
            const std::uint64_t key = position.key(symmetry, swapped);
            for (std::int32_t line = 0; line < geometry.lineCount; ++line)
                EXPECT_EQ(position.lineOfKey(position.keyLine(line, symmetry, swapped), symmetry,
                                             swapped),
                          line);
            for (int s = 0; s < SolverGeometry::kSymmetries; ++s) {
                SolverPosition image(geometry);
                for (const std::int32_t line : moves)
                    image.play(board.lineImage(line, s));
                EXPECT_EQ(image.key(), key) << "size " << size << " symmetry " << s;
            }
            // The top-left corner: its top line drawn in place of its left one, or back.
            const std::int32_t top = 0;
            const std::int32_t left = size - 1;
            const std::uint64_t drawn = position.drawn();
            if (((drawn >> top) & 1) != ((drawn >> left) & 1)) {
                SolverPosition other(geometry);
                for (const std::int32_t line : moves)
                    other.play(line == top ? left : line == left ? top : line);
                EXPECT_EQ(other.key(), key) << "size " << size;
            }
        }
    }
}

// Positions that differ in more than a symmetry or a corner get different keys.
TEST(SolverPosition, KeysPositionsApart) {
    const SolverGeometry& geometry = solverGeometry(4);
    SolverPosition one(geometry);
    SolverPosition other(geometry);
    one.play(0);   // A1-B1, on the edge
    other.play(4); // B1-B2, inside
    EXPECT_NE(one.key(), other.key());
    one.play(4);
    other.play(0);
    EXPECT_EQ(one.key(), other.key());
}

// Released, the table holds nothing: a solve again takes the nodes of the first, where a warm
// table takes fewer; of a fixed size and grown by need alike.
TEST(SolverTableReleased, HoldsNothingAndAGrownOneShrinks) {
    Board board(5);
    for (const std::int32_t line : {9, 30, 31, 12, 27, 24, 34, 18, 3, 29})
        board.play(line);
    SearchPool pool(1);
    pool.start();
    for (const bool grown : {false, true}) {
        Solver solver =
            grown ? Solver(kMinTableMebibytes, 64, 1) : Solver(8, Backing::OnFirstTouch, 1);
        const std::size_t start = solver.tableByteCount();
        const auto nodes = [&] {
            return solver.valueEveryMove(pool, board, board.freeCount(), kLongTime).nodeCount;
        };
        const std::int64_t cold = nodes();
        EXPECT_LT(nodes(), cold) << grown;
        if (grown) {
            EXPECT_GT(solver.tableByteCount(), start);
        }
        solver.releaseTable();
        EXPECT_EQ(solver.tableByteCount(), start) << grown;
        EXPECT_EQ(nodes(), cold) << grown;
    }
}

// A key is the drawn lines alone, so the same lines on another board are another position: one
// solver on boards of two sizes in turn gives each position what a fresh solver gives it.
TEST(SolverOnBoardsOfTwoSizes, GivesEachPositionItsOwnValues) {
    SearchPool pool(1);
    pool.start();
    Solver warm(8, Backing::OnFirstTouch, 1);
    for (const std::int32_t size : {3, 4, 3, 4}) {
        Board board(size);
        for (const std::int32_t line : {0, 1})
            board.play(line);
        Solver fresh(8, Backing::OnFirstTouch, 1);
        const MoveValues expected = fresh.valueEveryMove(pool, board, board.freeCount(), kLongTime);
        const MoveValues values = warm.valueEveryMove(pool, board, board.freeCount(), kLongTime);
        ASSERT_TRUE(values.complete());
        ASSERT_EQ(values.moves.size(), expected.moves.size());
        for (std::size_t k = 0; k < values.moves.size(); ++k) {
            EXPECT_EQ(values.moves[k].line, expected.moves[k].line) << size << " dots";
            EXPECT_EQ(values.moves[k].value, expected.moves[k].value) << size << " dots";
        }
    }
}

// A table grown by need from its least, as its solves fill it, on one thread and on four, gives
// every move the value, and the order, that a table of a fixed size gives (cross-checked
// above), from a solve on positions that fill the least table many times over.
TEST(SolverTableGrown, GivesEveryMoveTheValueOfAFixedTable) {
    std::mt19937 rng(36);
    for (const std::int32_t threads : {1, 4}) {
        for (std::int32_t trial = 0; trial < 3; ++trial) {
            const std::vector<std::int32_t> moves = safeMoves(5, 29 + trial, rng);
            Board board(5);
            for (const std::int32_t line : moves)
                board.play(line);
            SearchPool pool(threads);
            pool.start();
            Solver fixed(64, Backing::OnFirstTouch, threads);
            const MoveValues expected =
                fixed.valueEveryMove(pool, board, board.freeCount(), kLongTime);
            Solver grown(kMinTableMebibytes, 64, threads);
            const MoveValues values =
                grown.valueEveryMove(pool, board, board.freeCount(), kLongTime);
            ASSERT_TRUE(values.complete());
            EXPECT_GT(grown.tableByteCount(), std::size_t(kMinTableMebibytes) << 20)
                << "trial " << trial << ": the solve grew the table";
            ASSERT_EQ(values.moves.size(), expected.moves.size());
            for (std::size_t k = 0; k < values.moves.size(); ++k) {
                EXPECT_EQ(values.moves[k].line, expected.moves[k].line) << "trial " << trial;
                EXPECT_EQ(values.moves[k].value, expected.moves[k].value) << "trial " << trial;
            }
        }
    }
}

} // namespace
} // namespace lattix::test
