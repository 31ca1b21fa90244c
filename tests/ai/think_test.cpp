#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ai/search/searcher.h"
#include "board/board.h"
#include "tests/board/board_checks.h"
#include "tests/support/pooled_searcher.h"
#include "tests/support/process_threads.h"

namespace lattix::test {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds; false if it did not within the bound. The bound only
// guards against a hang, it is no claim about speed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds bound = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Long enough that no timer of these tests wakes on its own while a test looks.
constexpr std::int32_t kLongTime = 600'000;

class ThinkTest : public ::testing::Test {
  protected:
    void use(Board& board) {
        searcher.board = &board;
        searcher.aiPlayer = board.current();
    }

    // The iterations that think() reported, recorded on the thinking thread.
    std::vector<Iteration> iterations;
    IterationObserver record = [this](const Iteration& it) { iterations.push_back(it); };
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
};

TEST_F(ThinkTest, NoDepthMeansNoIteration) {
    for (const std::int32_t maxDepth : {0, -4}) {
        Board board(3);
        use(board);
        searcher.bestMove = 5;
        EXPECT_EQ(searcher.think(maxDepth, kLongTime, record), 0);
        EXPECT_EQ(searcher.depthReached, 0);
        EXPECT_EQ(searcher.leafCount, 0);
        EXPECT_EQ(searcher.nodeCount, 0);
        EXPECT_TRUE(iterations.empty());
        EXPECT_EQ(searcher.timerCount(), 0);
    }
}

class NoTimeTest : public ThinkTest, public ::testing::WithParamInterface<std::int32_t> {};

// No time at all, a negative limit included: the first root is a leaf and nothing is chosen.
// The spent limit is that think's own: the next think searches with its own.
TEST_P(NoTimeTest, FirstRootIsALeafAndTheNextThinkSearches) {
    Board board(4);
    use(board);
    searcher.bestMove = 5;
    EXPECT_EQ(searcher.think(8, GetParam(), record), 0);
    EXPECT_EQ(searcher.leafCount, 1);
    EXPECT_EQ(searcher.nodeCount, 0);
    EXPECT_EQ(searcher.depthReached, 1);
    EXPECT_TRUE(iterations.empty());
    EXPECT_EQ(searcher.timerCount(), 0);

    searcher.think(2, kLongTime, record);
    EXPECT_EQ(searcher.depthReached, 2);
    EXPECT_EQ(iterations.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Limits, NoTimeTest, ::testing::Values(0, -1, INT32_MIN),
                         [](const auto& info) {
                             return info.param == 0    ? std::string("Zero")
                                    : info.param == -1 ? std::string("MinusOne")
                                                       : std::string("Lowest");
                         });

TEST_F(ThinkTest, AllDepthsFinishedGivesTheDeepestBestMove) {
    Board board(3);
    std::mt19937 rng(2);
    playRandomMoves(board, 3, rng);
    use(board);
    const BoardState before = stateOf(board);
    const std::int32_t result = searcher.think(4, kLongTime, record);

    EXPECT_EQ(searcher.depthReached, 4);
    ASSERT_EQ(iterations.size(), 4u);
    for (std::size_t k = 0; k < iterations.size(); ++k)
        EXPECT_EQ(iterations[k].depth, std::int32_t(k + 1));
    EXPECT_EQ(result, iterations.back().bestMove);
    EXPECT_EQ(searcher.leafCount, iterations.back().leafCount);
    EXPECT_EQ(searcher.nodeCount, iterations.back().nodeCount);
    EXPECT_EQ(stateOf(board), before);
    EXPECT_EQ(searcher.moveTop, 0);

    // Each iteration is one plain search of its depth.
    test::PooledSearcher plainPool;
    Searcher& plain = plainPool.searcher;
    plain.board = &board;
    plain.aiPlayer = searcher.aiPlayer;
    for (const Iteration& it : iterations) {
        EXPECT_EQ(it.value, plain.search(it.depth, Searcher::kRootAlpha, Searcher::kRootBeta));
        EXPECT_EQ(it.bestMove, plain.bestMove);
    }
    EXPECT_EQ(searcher.timerCount(), 0); // its timer is retired with it
}

// Every iteration's root is a leaf, so the move chosen by the last search that chose one
// comes back, which play() refuses on the full board.
TEST_F(ThinkTest, FullBoardReturnsThePreviousBestMove) {
    Board board(2);
    playTexts(board, {"A1-B1", "A1-A2", "B1-B2"});
    use(board);
    const std::int32_t last = searcher.think(3, kLongTime);
    ASSERT_EQ(last, board.lineFromText("A2-B2"));
    board.play(last);

    EXPECT_EQ(searcher.think(5, kLongTime, record), last);
    EXPECT_EQ(searcher.leafCount, 5);
    EXPECT_EQ(searcher.nodeCount, 0);
    EXPECT_EQ(searcher.depthReached, 5);
    EXPECT_EQ(iterations.size(), 5u);
}

// Runs think() on this thread and, should it not have returned within the bound, stops it, so
// that a search which would not end fails the test instead of hanging it. The bound is no
// claim about speed. ended tells which it was.
std::int32_t thinkBounded(Searcher& searcher, std::int32_t maxDepth, std::int32_t timeMs,
                          bool& ended, std::chrono::seconds bound) {
    std::atomic<bool> returned{false};
    ended = true;
    std::thread watchdog([&] {
        if (!waitUntil([&] { return returned.load(); }, bound)) {
            ended = false;
            searcher.stop();
        }
    });
    const std::int32_t result = searcher.think(maxDepth, timeMs);
    returned = true;
    watchdog.join();
    return result;
}

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

// The depth and time fields read 2147483647 at most. On a full board every iteration is one
// leaf, and all of them are counted.
TEST_F(ThinkTest, LargestDepthOnAFullBoardCountsEveryIteration) {
    Board board(2);
    playTexts(board, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
    use(board);
    searcher.bestMove = 3;
    bool ended = false;
    EXPECT_EQ(thinkBounded(searcher, kLargest, kLargest, ended, 300s), 3);
    EXPECT_TRUE(ended) << "stopped at depth " << searcher.depthReached;
    EXPECT_EQ(searcher.depthReached, kLargest);
    EXPECT_EQ(searcher.leafCount, kLargest);
    EXPECT_EQ(searcher.nodeCount, 0);
    EXPECT_EQ(searcher.timerCount(), 0);
}

struct LastLinesCase {
    const char* name;
    std::int32_t size;
    std::int32_t freeLines;
    bool table;
    friend void PrintTo(const LastLinesCase& c, std::ostream* out) { *out << c.name; }
};

class LastLinesTest : public ThinkTest, public ::testing::WithParamInterface<LastLinesCase> {
  protected:
    void SetUp() override {
        const LastLinesCase& c = GetParam();
        std::mt19937 rng(std::uint32_t(c.size * 31 + c.freeLines));
        playRandomMoves(board, board.lineCount() - c.freeLines, rng);
        ASSERT_EQ(board.freeCount(), c.freeLines);
    }
    // A fresh searcher for the board, as the game's would be.
    std::unique_ptr<test::PooledSearcher> fresh() {
        auto s = std::make_unique<test::PooledSearcher>();
        s->searcher.board = &board;
        s->searcher.aiPlayer = board.current();
        s->searcher.useTable = GetParam().table;
        return s;
    }

    Board board{GetParam().size};
};

// Deeper than the lines left, the iterations repeat one another. think() counts them instead of
// running them, and has the same result and statistics as when every one runs for an observer;
// so the largest depth ends as soon as the repeats begin, with every iteration counted.
TEST_P(LastLinesTest, RepeatedIterationsAreCountedAsRunningThemGives) {
    const std::int32_t maxDepth = GetParam().freeLines + 12;
    const BoardState before = stateOf(board);
    const std::unique_ptr<test::PooledSearcher> runningPool = fresh();
    Searcher& running = runningPool->searcher;
    const std::int32_t ran = running.think(maxDepth, kLongTime, record);
    ASSERT_EQ(iterations.size(), std::size_t(maxDepth));

    const std::unique_ptr<test::PooledSearcher> countingPool = fresh();
    Searcher& counting = countingPool->searcher;
    EXPECT_EQ(counting.think(maxDepth, kLongTime), ran);
    EXPECT_EQ(counting.depthReached, maxDepth);
    EXPECT_EQ(counting.leafCount, running.leafCount);
    EXPECT_EQ(counting.nodeCount, running.nodeCount);
    EXPECT_EQ(counting.lastValue, running.lastValue);
    EXPECT_EQ(stateOf(board), before);

    const Iteration& last = iterations.back();
    const Iteration& previous = iterations[iterations.size() - 2];
    const std::int64_t leaves = last.leafCount - previous.leafCount;
    const std::int64_t nodes = last.nodeCount - previous.nodeCount;
    ASSERT_EQ(leaves, previous.leafCount - iterations[iterations.size() - 3].leafCount);
    ASSERT_EQ(nodes, previous.nodeCount - iterations[iterations.size() - 3].nodeCount);

    const std::unique_ptr<test::PooledSearcher> largestPool = fresh();
    Searcher& largest = largestPool->searcher;
    bool ended = false;
    EXPECT_EQ(thinkBounded(largest, kLargest, kLargest, ended, 120s), ran);
    EXPECT_TRUE(ended) << "stopped at depth " << largest.depthReached;
    EXPECT_EQ(largest.depthReached, kLargest);
    EXPECT_EQ(largest.leafCount, last.leafCount + std::int64_t(kLargest - maxDepth) * leaves);
    EXPECT_EQ(largest.nodeCount, last.nodeCount + std::int64_t(kLargest - maxDepth) * nodes);
    EXPECT_EQ(largest.lastValue, last.lastValue);
    EXPECT_EQ(stateOf(board), before);
}

INSTANTIATE_TEST_SUITE_P(Endgames, LastLinesTest,
                         ::testing::Values(LastLinesCase{"OneLineWithTable", 3, 1, true},
                                           LastLinesCase{"ThreeLinesWithTable", 3, 3, true},
                                           LastLinesCase{"ThreeLinesWithoutTable", 3, 3, false},
                                           LastLinesCase{"SixLinesWithTable", 4, 6, true},
                                           LastLinesCase{"NineLinesWithTable", 4, 9, true},
                                           LastLinesCase{"NineLinesWithoutTable", 4, 9, false},
                                           LastLinesCase{"TwelveLinesWithTable", 5, 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Helper threads would store into the table while the repeats are counted; once the depth is
// past the lines left, the main thread finishes them and goes on alone, so the largest depth
// ends as well, with the move of the search alone.
TEST(LastLinesWithHelpersTest, LargestDepthEndsWithTheMoveOfTheSearchAlone) {
    Board board(4);
    std::mt19937 rng(4 * 31 + 9);
    playRandomMoves(board, board.lineCount() - 9, rng);
    test::PooledSearcher alonePool;
    Searcher& alone = alonePool.searcher;
    alone.board = &board;
    alone.aiPlayer = board.current();
    const std::int32_t expected = alone.think(20, kLongTime);

    test::PooledSearcher helpedPool(SearchSettings{4, 1});

    Searcher& helped = helpedPool.searcher;
    helped.board = &board;
    helped.aiPlayer = board.current();
    bool ended = false;
    EXPECT_EQ(thinkBounded(helped, kLargest, kLargest, ended, 120s), expected);
    EXPECT_TRUE(ended) << "stopped at depth " << helped.depthReached;
    EXPECT_EQ(helped.depthReached, kLargest);
    EXPECT_EQ(helped.lastValue, alone.lastValue);
    EXPECT_GE(helped.nodeCount, std::int64_t(kLargest)); // every root move, each iteration
}

// Twenty-five plies from the opening of 26 × 26 never finish within a test: only a stop or a
// timer ends the search.
class LongThinkTest : public ThinkTest {
  protected:
    LongThinkTest() { use(board); }

    // Runs think() with the given limit while `stopper` runs on a thread of its own.
    std::int32_t thinkWhile(std::int32_t timeMs, const std::function<void()>& stopper) {
        std::thread other(stopper);
        const std::int32_t result = searcher.think(25, timeMs, record);
        returned = true;
        other.join();
        return result;
    }

    // Each completed iteration, as an atomic count for the other thread to watch.
    void countIterations() {
        record = [this](const Iteration& it) {
            iterations.push_back(it);
            completed.store(it.depth);
        };
    }

    Board board{26};
    std::atomic<std::int32_t> completed{0};
    std::atomic<bool> returned{false};
};

TEST_F(LongThinkTest, StopFromAnotherThreadKeepsTheLastCompletedIteration) {
    countIterations();
    const BoardState before = stateOf(board);
    const std::int32_t result = thinkWhile(kLongTime, [&] {
        EXPECT_TRUE(waitUntil([&] { return completed.load() >= 1; }));
        searcher.stop();
    });

    ASSERT_FALSE(iterations.empty());
    EXPECT_LT(searcher.depthReached, 25);
    EXPECT_EQ(searcher.depthReached, iterations.back().depth + 1);
    EXPECT_EQ(result, iterations.back().bestMove);
    EXPECT_GE(searcher.leafCount, iterations.back().leafCount);
    EXPECT_EQ(searcher.moveTop, 0);
    EXPECT_EQ(stateOf(board), before);
    EXPECT_EQ(searcher.timerCount(), 0);
}

TEST_F(LongThinkTest, TimerEndsTheSearch) {
    const std::int32_t result = thinkWhile(300, [] {});

    EXPECT_LT(searcher.depthReached, 25);
    EXPECT_EQ(searcher.depthReached, std::int32_t(iterations.size()) + 1);
    EXPECT_EQ(result, iterations.empty() ? 0 : iterations.back().bestMove);
    EXPECT_GE(searcher.elapsed, 300);
    EXPECT_TRUE(waitUntil([&] { return searcher.timerCount() == 0; }));
}

// The first think finishes at once, long before its limit. The second search must still be
// running, with its own limit armed, well after the first one's limit has passed.
TEST_F(LongThinkTest, EarlierThinksLimitDoesNotStopTheNextSearch) {
    constexpr auto kFirstTime = 200ms;
    Board small(3);
    use(small);
    const auto firstStart = std::chrono::steady_clock::now();
    searcher.think(1, std::int32_t(kFirstTime.count()));
    use(board);

    countIterations();
    Searcher::State stateLater = Searcher::State::Idle;
    bool runningLater = false;
    const std::int32_t result = thinkWhile(kLongTime, [&] {
        EXPECT_TRUE(waitUntil([&] { return completed.load() >= 1; }));
        std::this_thread::sleep_until(firstStart + 2 * kFirstTime);
        stateLater = searcher.state().load();
        runningLater = !returned.load();
        searcher.stop();
    });

    EXPECT_EQ(stateLater, Searcher::State::Searching);
    EXPECT_TRUE(runningLater);
    EXPECT_EQ(searcher.depthReached, iterations.back().depth + 1);
    EXPECT_EQ(result, iterations.back().bestMove);
}

// A long limit cut short by a stop leaves nothing behind: the next think ends on its own, short
// limit. (A timer of the first think still sleeping would have kept it going for ten minutes.)
TEST_F(LongThinkTest, LaterThinkEndsOnItsOwnLimitAfterALongOneWasStopped) {
    countIterations();
    thinkWhile(kLongTime, [&] {
        EXPECT_TRUE(waitUntil([&] { return completed.load() >= 1; }));
        searcher.stop();
    });
    ASSERT_LT(searcher.depthReached, 25);

    returned = false;
    bool endedByItself = true;
    const std::int32_t result = thinkWhile(300, [&] {
        if (!waitUntil([&] { return returned.load(); }, 30s)) {
            endedByItself = false;
            searcher.stop();
        }
    });
    EXPECT_TRUE(endedByItself) << "the 300 ms limit did not end the search";
    EXPECT_GE(searcher.elapsed, 300);
    EXPECT_EQ(result, searcher.depthReached > 1 ? iterations.back().bestMove : 0);
    EXPECT_EQ(searcher.timerCount(), 0);
}

// A stop that comes before think() arms its limit is not overwritten: that think searches
// nothing. Cleared for a new turn, it no longer counts.
TEST_F(ThinkTest, StopBeforeThinkIsKeptUntilCleared) {
    Board board(4);
    use(board);
    searcher.stop();
    EXPECT_EQ(searcher.think(8, kLongTime, record), 0);
    EXPECT_EQ(searcher.depthReached, 1);
    EXPECT_EQ(searcher.leafCount, 1);
    EXPECT_TRUE(iterations.empty());

    searcher.stop();
    searcher.clearStop();
    searcher.think(3, kLongTime, record);
    EXPECT_EQ(searcher.depthReached, 3);
    EXPECT_EQ(iterations.size(), 3u);
}

TEST_F(ThinkTest, HaltMakesEveryLaterThinkReturnAtOnce) {
    Board board(26);
    use(board);
    searcher.halt();
    EXPECT_EQ(searcher.think(25, kLongTime, record), 0);
    EXPECT_EQ(searcher.depthReached, 1);
    EXPECT_EQ(searcher.leafCount, 1);
    EXPECT_EQ(searcher.timerCount(), 0); // no timer started
    EXPECT_TRUE(iterations.empty());
}

#ifdef __linux__

// Every think joins its timer before it returns, whether it ran out of depth, of time or was
// stopped: no thread is left over.
TEST(SearcherLifetimeTest, NoTimerThreadOutlivesItsThink) {
    // A first thread lets a sanitizer start its own helper threads before the count is taken.
    std::thread([] {}).join();
    const std::size_t threadsBefore = test::processThreadCount();
    Board board(3);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    for (const std::int32_t timeMs : {60'000, 1, 0, 60'000}) {
        for (int k = 0; k < 20; ++k) {
            searcher.think(2, timeMs);
            ASSERT_EQ(test::processThreadCountBackTo(threadsBefore), threadsBefore)
                << "limit " << timeMs << ", think " << k;
            ASSERT_EQ(searcher.timerCount(), 0);
        }
        searcher.stop();
    }
}
#endif

} // namespace
} // namespace lattix::test
