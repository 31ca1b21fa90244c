// think() with helper threads that share the table: every completed iteration's best move,
// root value and last value are those of the single-threaded search and of the reference
// transcription, whatever the helpers stored meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "ai/engine.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/ai/random_positions.h"
#include "tests/ai/search_iterations.h"
#include "tests/support/pooled_searcher.h"
#include "yardstick/bench_positions.h"
#include "yardstick/reference_engine.h"

namespace lattix {
namespace {

using Result = trial::IterationResult;

struct Position {
    std::int32_t size;
    std::vector<std::int32_t> moves;
    std::int32_t depth;
};

std::vector<Result> reference(const Position& position) {
    reference::Board board(position.size);
    trial::playLines(board, position.moves);
    reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    std::vector<Result> results;
    searcher.deepen(position.depth, [&](const reference::Iteration& it) {
        results.push_back({it.bestMove, it.value, it.lastValue});
    });
    return results;
}

// The iterations that think() reports, on a searcher that may have searched other positions.
std::vector<Result> thought(Searcher& searcher, const Position& position) {
    Board board(position.size);
    trial::playLines(board, position.moves);
    const trial::Thought thought = trial::thinkOn(searcher, board, position.depth, 3'600'000);
    EXPECT_EQ(thought.move, thought.iterations.empty() ? 0 : thought.iterations.back().bestMove);
    EXPECT_EQ(searcher.moveTop, 0);
    EXPECT_EQ(board.historyCount(), std::int32_t(position.moves.size()));
    return thought.iterations;
}

std::vector<std::int32_t> threadCounts() {
    std::vector<std::int32_t> counts{1, 2, 4, hardwareThreads()};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

// Random positions of one size, each to a random depth of 1 to 8, lowered where the search
// without the table, which the reference is, would take too long.
std::vector<Position> randomPositions(std::int32_t size, int count) {
    std::mt19937 rng(std::uint32_t(size * 15485863));
    const std::int32_t lineCount = geometry::lineCount(size);
    std::vector<Position> positions;
    for (int k = 0; k < count; ++k) {
        Position position{size, trial::randomMoves(size, std::int32_t(rng() % lineCount), rng),
                          1 + std::int32_t(rng() % 8)};
        const double free = double(lineCount - std::int32_t(position.moves.size()));
        while (position.depth > 1 && std::pow(free, position.depth) > 2e7)
            --position.depth;
        positions.push_back(std::move(position));
    }
    return positions;
}

struct Sizes {
    std::int32_t size;
    int positions;
};

class ParallelSearch : public testing::TestWithParam<Sizes> {};

TEST_P(ParallelSearch, EveryIterationIsThatOfOneThreadAndOfTheReference) {
    const auto [size, count] = GetParam();
    const std::vector<Position> positions = randomPositions(size, count);
    std::vector<std::vector<Result>> expected;
    for (const Position& position : positions)
        expected.push_back(reference(position));
    for (const std::int32_t threads : threadCounts()) {
        // One searcher for all positions, so that entries of earlier searches meet later ones.
        test::PooledSearcher searcherPool(SearchSettings{threads, 1});
        Searcher& searcher = searcherPool.searcher;
        ASSERT_EQ(searcher.threadCount(), threads);
        for (std::size_t k = 0; k < positions.size(); ++k)
            ASSERT_EQ(thought(searcher, positions[k]), expected[k])
                << threads << " threads, size " << size << ", " << positions[k].moves.size()
                << " lines drawn, depth " << positions[k].depth;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomPositions, ParallelSearch,
                         testing::Values(Sizes{3, 40}, Sizes{4, 40}, Sizes{5, 24}, Sizes{6, 14},
                                         Sizes{7, 8}, Sizes{8, 8}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

// Positions deep enough for the main thread to share out the moves of its first line, where
// the reference would take too long: every iteration is compared with one thread's, which the
// test above holds to the reference. Endgames with many equal moves test the choice of the
// first best move among the shared ones.
TEST(ParallelSearch, SharedFirstLineGivesTheIterationsOfOneThread) {
    std::mt19937 rng(20261219);
    std::vector<Position> positions;
    for (int k = 0; k < 36; ++k) {
        const std::int32_t size = 4 + k % 3;
        const std::int32_t lineCount = geometry::lineCount(size);
        const std::int32_t free = 12 + std::int32_t(rng() % 13);
        positions.push_back({size, trial::randomMoves(size, lineCount - free, rng),
                             5 + std::int32_t(rng() % (size == 6 ? 4 : 6))});
    }
    std::vector<std::vector<Result>> expected;
    test::PooledSearcher onePool(SearchSettings{1, 16});
    Searcher& one = onePool.searcher;
    for (const Position& position : positions)
        expected.push_back(thought(one, position));
    for (const std::int32_t threads : threadCounts()) {
        if (threads == 1)
            continue;
        test::PooledSearcher searcherPool(SearchSettings{threads, 16});
        Searcher& searcher = searcherPool.searcher;
        std::int64_t shared = 0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            ASSERT_EQ(thought(searcher, positions[k]), expected[k])
                << threads << " threads, size " << positions[k].size << ", "
                << positions[k].moves.size() << " lines drawn, depth " << positions[k].depth;
            shared += searcher.sharedNodeCount;
        }
        EXPECT_GT(shared, 100) << threads << " threads";
    }
}

TEST(ParallelSearch, BenchmarkPositionsAsOneThreadAndTheReferenceFindThem) {
    for (const bench::Position& bench : bench::analysePositions()) {
        // The reference needs too long for these (see the engine cross-check).
        if (bench.size > 8 || bench.name == "capture-6" || bench.name == "capture-8")
            continue;
        const Position position{bench.size, bench.moves, bench.depth};
        const std::vector<Result> expected = reference(position);
        for (const std::int32_t threads : threadCounts()) {
            test::PooledSearcher searcherPool(SearchSettings{threads, 16});
            Searcher& searcher = searcherPool.searcher;
            EXPECT_EQ(thought(searcher, position), expected)
                << bench.name << ", " << threads << " threads";
        }
    }
}

// A stop reaches the helpers too: think() returns the deepest completed iteration, and the
// searcher thinks again at once with every thread.
TEST(ParallelSearch, StopEndsEveryThreadAndTheNextThinkStartsAfresh) {
    const std::int32_t threads = std::max(4, hardwareThreads());
    test::PooledSearcher searcherPool(SearchSettings{threads, 16});
    Searcher& searcher = searcherPool.searcher;
    Board board(5);
    searcher.board = &board;
    searcher.aiPlayer = 0;
    std::vector<Result> before;
    const std::int32_t result = searcher.think(40, 3'600'000, [&](const Iteration& it) {
        before.push_back(trial::resultOf(it));
        if (it.depth == 4)
            searcher.stop();
    });
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(result, before.back().bestMove);
    EXPECT_EQ(searcher.depthReached, 5);
    EXPECT_GT(searcher.nodeCount, 0);

    const Position opening{5, {}, 5};
    const std::vector<Result> again = thought(searcher, opening);
    EXPECT_EQ(again, reference(opening));
    EXPECT_EQ(std::vector<Result>(again.begin(), again.begin() + 4), before);
}

// Stops that come at any moment, while a node's moves are shared out or put together: the
// iterations reported are the first ones of one thread, the board and the move stack are as
// before, and the next think of the same searcher finds what one thread finds. The stops are
// spread over the first half of the time that the whole think takes, whatever the build and
// the machine.
TEST(ParallelSearch, StopsAtRandomMomentsKeepTheCompletedIterations) {
    const Position opening{4, {}, 11};
    test::PooledSearcher onePool(SearchSettings{1, 16});
    Searcher& one = onePool.searcher;
    const std::vector<Result> expected = thought(one, opening);
    const Position shallow{4, {}, 6};
    const std::vector<Result> expectedShallow(expected.begin(), expected.begin() + 6);

    test::PooledSearcher searcherPool(SearchSettings{std::max(4, hardwareThreads()), 16});

    Searcher& searcher = searcherPool.searcher;
    searcher.clearTable();
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(thought(searcher, opening), expected);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);

    std::mt19937 rng(77);
    int stoppedEarly = 0;
    for (int round = 0; round < 24; ++round) {
        searcher.clearTable(); // else the later thinks are answered at once
        Board board(opening.size);
        searcher.board = &board;
        searcher.aiPlayer = 0;
        std::vector<Result> iterations;
        const auto delay = std::chrono::microseconds(rng() % std::uint64_t(whole.count() / 2 + 1));
        std::thread stopper([&] {
            std::this_thread::sleep_for(delay);
            searcher.stop();
        });
        const std::int32_t result =
            searcher.think(opening.depth, 3'600'000,
                           [&](const Iteration& it) { iterations.push_back(trial::resultOf(it)); });
        stopper.join();
        searcher.clearStop();
        stoppedEarly += iterations.size() < expected.size();
        ASSERT_LE(iterations.size(), expected.size());
        EXPECT_EQ(iterations,
                  std::vector<Result>(expected.begin(),
                                      expected.begin() + std::ptrdiff_t(iterations.size())))
            << "stopped after " << delay.count() << " µs";
        EXPECT_EQ(result, iterations.empty() ? 0 : iterations.back().bestMove);
        EXPECT_EQ(board.historyCount(), 0);
        EXPECT_EQ(searcher.moveTop, 0);
        EXPECT_EQ(thought(searcher, shallow), expectedShallow)
            << "after a stop at " << delay.count() << " µs";
    }
    EXPECT_GE(stoppedEarly, 6); // most of them, unless the machine's load changes much
}

// The searcher is destroyed while its think() runs on another thread: halt() ends the
// search and the helpers, and the destructor joins them.
TEST(ParallelSearch, HaltedWhileThinkingEndsAndIsDestroyed) {
    for (int round = 0; round < 3; ++round) {
        auto pooled = std::make_unique<test::PooledSearcher>(SearchSettings{4, 16});
        Searcher* searcher = &pooled->searcher;
        Board board(6);
        searcher->board = &board;
        searcher->aiPlayer = 0;
        std::atomic<std::int32_t> completed{0};
        std::thread thinking([&] {
            searcher->think(40, 3'600'000, [&](const Iteration& it) { completed = it.depth; });
        });
        while (completed.load() < 2 + round)
            std::this_thread::yield();
        searcher->halt();
        thinking.join();
        EXPECT_EQ(board.historyCount(), 0);
        pooled.reset();
    }
}

// Without the table the helpers would have nothing to share: the counts are one thread's.
TEST(ParallelSearch, WithoutTheTableTheCountsAreThoseOfOneThread) {
    Board board(4);
    test::PooledSearcher onePool(SearchSettings{1, 1});
    Searcher& one = onePool.searcher;
    test::PooledSearcher fourPool(SearchSettings{4, 1});
    Searcher& four = fourPool.searcher;
    for (Searcher* searcher : {&one, &four}) {
        searcher->board = &board;
        searcher->aiPlayer = 0;
        searcher->useTable = false;
        searcher->think(5, 3'600'000);
    }
    EXPECT_EQ(four.nodeCount, one.nodeCount);
    EXPECT_EQ(four.leafCount, one.leafCount);
}

} // namespace
} // namespace lattix
