#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ai/searcher.h"
#include "board/board.h"
#include "tests/board/board_checks.h"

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
    Searcher searcher;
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
    Searcher plain;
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
    std::int32_t budgetLater = -1;
    bool runningLater = false;
    const std::int32_t result = thinkWhile(kLongTime, [&] {
        EXPECT_TRUE(waitUntil([&] { return completed.load() >= 1; }));
        std::this_thread::sleep_until(firstStart + 2 * kFirstTime);
        budgetLater = searcher.budget().load();
        runningLater = !returned.load();
        searcher.stop();
    });

    EXPECT_EQ(budgetLater, kLongTime);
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
std::size_t threadCount() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator()));
}

// Every think joins its timer before it returns, whether it ran out of depth, of time or was
// stopped: no thread is left over, not even for a moment.
TEST(SearcherLifetimeTest, NoTimerThreadOutlivesItsThink) {
    // A first thread lets a sanitizer start its own helper threads before the count is taken.
    std::thread([] {}).join();
    const std::size_t threadsBefore = threadCount();
    Board board(3);
    Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    for (const std::int32_t timeMs : {60'000, 1, 0, 60'000}) {
        for (int k = 0; k < 20; ++k) {
            searcher.think(2, timeMs);
            ASSERT_EQ(threadCount(), threadsBefore) << "limit " << timeMs << ", think " << k;
            ASSERT_EQ(searcher.timerCount(), 0);
        }
        searcher.stop();
    }
}
#endif

} // namespace
} // namespace lattix::test
