// The transposition table changes no completed iteration's best move, root value or last
// value, whatever positions, sizes and sides the one searcher met before; it only saves work.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "ai/engine.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/ai/random_positions.h"
#include "tests/ai/search_iterations.h"
#include "tests/support/pooled_searcher.h"
#include "yardstick/bench_positions.h"

namespace lattix {
namespace {

using Result = trial::IterationResult;

struct Deepening {
    std::vector<Result> iterations;
    std::int64_t nodes = 0;
};

// Iterations 1 .. depth as think() runs them, on a searcher that may have searched before.
Deepening deepen(Searcher& searcher, Board& board, std::int32_t aiPlayer, std::int32_t depth) {
    searcher.board = &board;
    searcher.aiPlayer = aiPlayer;
    searcher.nodeCount = 0;
    Deepening run;
    for (std::int32_t d = 1; d <= depth; ++d) {
        const std::int32_t value = searcher.search(d, Searcher::kRootAlpha, Searcher::kRootBeta);
        run.iterations.push_back({searcher.bestMove, value, searcher.lastValue});
    }
    run.nodes = searcher.nodeCount;
    EXPECT_EQ(searcher.moveTop, 0);
    return run;
}

Deepening withoutTable(Board& board, std::int32_t aiPlayer, std::int32_t depth) {
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.useTable = false;
    return deepen(searcher, board, aiPlayer, depth);
}

struct Sizes {
    std::int32_t size;
    std::int32_t maxDepth;
    int positions;
};

class TableKeepsResults : public ::testing::TestWithParam<Sizes> {};

// One searcher with its table for all positions of the size, for either side as the
// computer's, so that entries of earlier searches meet later ones.
TEST_P(TableKeepsResults, EveryIterationOfRandomPositions) {
    const auto [size, maxDepth, positions] = GetParam();
    std::mt19937 rng(std::uint32_t(size * 104729));
    const std::int32_t lineCount = geometry::lineCount(size);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    for (int trial = 0; trial < positions; ++trial) {
        Board board(size);
        trial::playLines(board, trial::randomMoves(size, std::int32_t(rng() % lineCount), rng));
        const std::int32_t depth = 1 + std::int32_t(rng() % maxDepth);
        const std::int32_t aiPlayer = rng() % 4 == 0 ? 1 - board.current() : board.current();
        const Deepening expected = withoutTable(board, aiPlayer, depth);
        const Deepening actual = deepen(searcher, board, aiPlayer, depth);
        ASSERT_EQ(actual.iterations, expected.iterations)
            << "size " << size << ", trial " << trial << ", depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomPositions, TableKeepsResults,
                         ::testing::Values(Sizes{3, 6, 200}, Sizes{4, 6, 200}, Sizes{5, 6, 120},
                                           Sizes{6, 6, 60}, Sizes{7, 6, 20}, Sizes{8, 5, 20}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

// Games of different sizes on one searcher: the keys keep their positions apart.
TEST(TableKeepsResults, AcrossBoardSizes) {
    std::mt19937 rng(5);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    for (int trial = 0; trial < 60; ++trial) {
        const std::int32_t size = 2 + std::int32_t(rng() % 5);
        Board board(size);
        const std::int32_t lineCount = geometry::lineCount(size);
        trial::playLines(board, trial::randomMoves(size, std::int32_t(rng() % lineCount), rng));
        const std::int32_t depth = 1 + std::int32_t(rng() % 5);
        ASSERT_EQ(deepen(searcher, board, board.current(), depth).iterations,
                  withoutTable(board, board.current(), depth).iterations)
            << "size " << size << ", trial " << trial;
    }
}

// Searches stopped by their timer at unknown moments leave nothing that a complete search
// could take for its own result.
TEST(TableKeepsResults, AfterInterruptedSearches) {
    std::mt19937 rng(11);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    for (int trial = 0; trial < 12; ++trial) {
        Board board(5);
        trial::playLines(board, trial::randomMoves(5, std::int32_t(rng() % 20), rng));
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        searcher.think(40, 1 + trial % 4);
        // The timer may still be asleep when the position was searched to its end early;
        // once it has woken, the state stays as it is.
        for (int wait = 0; wait < 10'000 && searcher.timerCount() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(searcher.timerCount(), 0);
        searcher.state().store(Searcher::State::Idle);
        const Deepening expected = withoutTable(board, board.current(), 5);
        ASSERT_EQ(deepen(searcher, board, board.current(), 5).iterations, expected.iterations)
            << "trial " << trial;
    }
}

TEST(TableKeepsResults, ThroughThinkWithTheSameReportsAsWithout) {
    for (const bench::Position& position : bench::analysePositions()) {
        if (position.size > 8)
            continue;
        trial::Thought thoughts[2];
        for (int table = 0; table < 2; ++table) {
            Board board(position.size);
            trial::playLines(board, position.moves);
            test::PooledSearcher searcherPool;
            Searcher& searcher = searcherPool.searcher;
            searcher.useTable = table == 1;
            thoughts[table] = trial::thinkOn(searcher, board, position.depth, 600'000);
        }
        EXPECT_EQ(thoughts[1].iterations, thoughts[0].iterations) << position.name;
        EXPECT_EQ(thoughts[1].move, thoughts[0].move) << position.name;
    }
}

// Released, both of an engine's tables hold nothing: a search again takes the nodes of one after
// the table was cleared, and a solve those of the first, where the warm tables take fewer.
TEST(TableReleased, HoldsNothingInEitherTable) {
    Board board(4);
    for (const std::int32_t line : {0, 5, 10})
        board.play(line);
    const auto nodes = [&](Engine& engine) {
        const std::int64_t searched = engine.think(board, board.current(), 7, 600'000).nodeCount;
        const std::int64_t solved =
            engine.valueEveryMove(board, board.current(), board.freeCount(), 600'000).nodeCount;
        return std::pair{searched, solved};
    };
    Engine released;
    Engine cleared;
    const auto cold = nodes(released);
    const auto warm = nodes(released);
    EXPECT_LT(warm.first, cold.first);
    EXPECT_LT(warm.second, cold.second);
    nodes(cleared);
    nodes(cleared);
    released.releaseMemory();
    cleared.clearTable();
    cleared.releaseSolverMemory();
    const auto again = nodes(released);
    EXPECT_GT(again.first, warm.first);
    EXPECT_EQ(again, nodes(cleared));
    EXPECT_EQ(again.second, cold.second);
}

// The root's window need not hold every value: a search with a narrower one, after searches
// that left a best move to try first, gives the best move, value and last value of the search
// without the table, which only a move above alpha sets.
TEST(TableKeepsResults, AtRootWindowsNarrowerThanEveryValue) {
    std::mt19937 rng(29);
    for (int trial = 0; trial < 150; ++trial) {
        const std::int32_t size = 3 + std::int32_t(rng() % 2);
        Board board(size);
        trial::playLines(board, trial::randomMoves(size, std::int32_t(rng() % 8), rng));
        const std::int32_t depth = 2 + std::int32_t(rng() % 4);
        const std::int32_t alpha = std::int32_t(rng() % 7) - 4;
        const std::int32_t beta = alpha + 1 + std::int32_t(rng() % 4);
        test::PooledSearcher plainPool;
        Searcher& plain = plainPool.searcher;
        plain.useTable = false;
        test::PooledSearcher tabledPool;
        Searcher& tabled = tabledPool.searcher;
        const Deepening before = deepen(tabled, board, board.current(), depth);
        ASSERT_EQ(before.iterations, withoutTable(board, board.current(), depth).iterations);
        for (Searcher* searcher : {&plain, &tabled}) {
            searcher->board = &board;
            searcher->aiPlayer = board.current();
            searcher->bestMove = -1;
        }
        const std::int32_t expected = plain.search(depth, alpha, beta);
        ASSERT_EQ(tabled.search(depth, alpha, beta), expected) << "trial " << trial;
        EXPECT_EQ(tabled.bestMove, plain.bestMove) << "trial " << trial;
        EXPECT_EQ(tabled.lastValue, plain.lastValue) << "trial " << trial;
    }
}

// Every order of the captures of several open quads is searched; the table meets the
// positions they lead to again and answers them.
TEST(TableSavesWork, OpenQuadsAtLeastAHundredTimesFewerNodes) {
    Board board(6);
    for (std::int32_t line : bench::generateLines(6, 8, 20, 4))
        board.play(line);
    std::int32_t open = 0;
    for (const Quad& quad : board.quads())
        open += quad.sideCount() == 3;
    ASSERT_GE(open, 4);
    const Deepening expected = withoutTable(board, board.current(), 3);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    const Deepening actual = deepen(searcher, board, board.current(), 3);
    EXPECT_EQ(actual.iterations, expected.iterations);
    EXPECT_GE(expected.nodes, 100 * actual.nodes)
        << expected.nodes << " nodes without the table, " << actual.nodes << " with";
}

} // namespace
} // namespace lattix
