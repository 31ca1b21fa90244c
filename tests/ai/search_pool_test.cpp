// The pool under a limit of threads, as a process limit sets one: it runs on the threads that it
// gets, and a task whose timer cannot start searches nothing; nothing throws.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "ai/search/searcher.h"
#include "ai/threads/search_pool.h"
#include "board/board.h"

namespace lattix::test {
namespace {

// Long enough that no timer of these tests wakes on its own while a task runs.
constexpr std::int32_t kLongTime = 600'000;

// Threads started through it, at most `most` alive at once; one more fails as std::thread
// fails under a process limit.
class ThreadLimit {
  public:
    explicit ThreadLimit(std::int32_t most) : most_(most) {}

    SearchPool::ThreadStarter starter() {
        return [this](std::function<void()> body) {
            if (alive_.fetch_add(1) >= most_) {
                alive_.fetch_sub(1);
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            return std::thread([this, body = std::move(body)] {
                body();
                alive_.fetch_sub(1);
            });
        };
    }
    std::int32_t alive() const { return alive_.load(); }

  private:
    const std::int32_t most_;
    std::atomic<std::int32_t> alive_{0};
};

struct LimitCase {
    std::int32_t asked;   // the pool's threads, the calling thread included
    std::int32_t most;    // threads that the limit gives besides the calling thread
    std::int32_t running; // the pool's threads once started
    bool timed;           // whether a task's timer starts: without, the task has no time
};

TEST(SearchPoolLimit, RunsOnTheThreadsItGetsAndSearchesNothingWithoutATimer) {
    const LimitCase cases[] = {
        {8, 100, 8, true}, // no limit reached
        {8, 11, 8, true},  // every helper and four threads to spare
        {8, 10, 7, true},  // three to spare: one helper let go again
        {8, 7, 4, true},   // every helper and none to spare: four let go
        {8, 5, 2, true},   // five started, four of them let go
        {8, 3, 1, true},   // three started and let go: the calling thread alone
        {8, 0, 1, false},  // not one thread: no timer either
        {1, 0, 1, false},  // asked for none: none to let go, and no timer
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " threads asked, " + std::to_string(c.most) +
                     " given");
        ThreadLimit limit(c.most);
        {
            SearchPool pool(c.asked, limit.starter());
            EXPECT_EQ(pool.threadCount(), c.asked); // until started
            pool.start();
            EXPECT_EQ(pool.threadCount(), c.running);
            EXPECT_EQ(pool.wantedCount(), c.asked);
            EXPECT_EQ(limit.alive(), c.running - 1); // those let go are joined

            Board board(5);
            board.play(3);
            std::mutex mutex;
            std::set<std::int32_t> ran;
            bool searching = false;
            std::int32_t timers = -1;
            EXPECT_NO_THROW(pool.runTask(board, kLongTime, c.asked, [&](SearchPool::Thread& t) {
                std::lock_guard lock(mutex);
                ran.insert(t.index);
                EXPECT_EQ(t.board->historyCount(), 1);
                if (t.index == 0) {
                    searching = !stops(t.state->load());
                    timers = pool.timerCount();
                }
            }));
            // A task with no time is stopped before any helper takes it up: none takes part.
            std::set<std::int32_t> expected{0};
            for (std::int32_t k = 1; c.timed && k < c.running; ++k)
                expected.insert(k);
            EXPECT_EQ(ran, expected);
            EXPECT_EQ(searching, c.timed);
            EXPECT_EQ(timers, c.timed ? 1 : 0);
            EXPECT_EQ(pool.timerCount(), 0);
            EXPECT_EQ(pool.state().load(), SearchState::Idle); // the next task has its time
        }
        EXPECT_EQ(limit.alive(), 0);
    }
}

// A stop made before a task begins is kept for it: the helpers take no part, not even copying
// the position, so that a task with no time left returns at once however many helpers there are.
TEST(SearchPoolStop, ATaskStoppedBeforeItBeginsRunsOnTheCallingThreadAlone) {
    SearchPool pool(4);
    pool.start();
    Board board(26);
    std::mutex mutex;
    std::set<std::int32_t> ran;
    std::set<std::int32_t> prepared;
    const auto record = [&](std::set<std::int32_t>& into) {
        return [&](SearchPool::Thread& thread) {
            std::lock_guard lock(mutex);
            into.insert(thread.index);
        };
    };
    pool.stop();
    pool.runTask(board, kLongTime, 4, record(ran), record(prepared));
    EXPECT_EQ(ran, std::set<std::int32_t>{0});
    EXPECT_TRUE(prepared.empty());
    // The next task, with no stop, runs on every thread.
    pool.runTask(board, kLongTime, 4, record(ran), record(prepared));
    EXPECT_EQ(ran, (std::set<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(prepared, (std::set<std::int32_t>{1, 2, 3}));
}

// A searcher on a pool that got fewer threads searches as one of that many: the same move and
// value as on one thread, with the helpers that run.
TEST(SearchPoolLimit, ASearcherFitsThePoolThatItGot) {
    Board board(5);
    for (const std::int32_t line : {0, 7, 13, 21, 30})
        board.play(line);
    const SearchSettings one{1, 16};
    SearchPool onePool(Searcher::poolThreads(one));
    Searcher alone(onePool, one);
    onePool.start();
    alone.board = &board;
    alone.aiPlayer = board.current();
    const std::int32_t expectedMove = alone.think(6, kLongTime);
    const std::int32_t expectedValue = alone.completedValue();

    for (const std::int32_t most : {4, 6, 9}) {
        SCOPED_TRACE(std::to_string(most) + " threads given");
        const SearchSettings settings{8, 16};
        ThreadLimit limit(most);
        SearchPool pool(Searcher::poolThreads(settings), limit.starter());
        Searcher searcher(pool, settings);
        pool.start();
        searcher.fitPool();
        EXPECT_LT(pool.threadCount(), 8);
        EXPECT_EQ(searcher.threadCount(), pool.threadCount());
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        EXPECT_EQ(searcher.think(6, kLongTime), expectedMove);
        EXPECT_EQ(searcher.completedValue(), expectedValue);
        EXPECT_EQ(searcher.depthReached, 6);
    }
}

} // namespace
} // namespace lattix::test
