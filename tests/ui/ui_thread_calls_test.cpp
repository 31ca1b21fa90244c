#include "ui/ui_thread_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace lattix {
namespace {

using namespace std::chrono_literals;

// The test's own thread plays the window's thread: a wake-up only raises a flag, and the test
// decides when the handed-over tasks run.
class UiThreadCallsTest : public testing::Test {
  protected:
    UiThreadCalls calls{[this] {
        std::lock_guard lock(mutex);
        ++wakeUps;
        woken.notify_all();
    }};

    bool waitForWakeUps(int count) {
        std::unique_lock lock(mutex);
        return woken.wait_for(lock, 30s, [&] { return wakeUps >= count; });
    }

    std::mutex mutex;
    std::condition_variable woken;
    int wakeUps = 0;
};

TEST_F(UiThreadCallsTest, OnItsOwnThreadATaskRunsAtOnceWithoutWakeUp) {
    int runs = 0;
    EXPECT_TRUE(calls.run([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(wakeUps, 0);
}

TEST_F(UiThreadCallsTest, AnotherThreadWaitsUntilTheTaskHasRunOnTheOwnThread) {
    std::thread::id ranOn;
    auto caller = std::async(
        std::launch::async, [&] { return calls.run([&] { ranOn = std::this_thread::get_id(); }); });
    ASSERT_TRUE(waitForWakeUps(1));
    // Woken but not yet served: the caller is still waiting.
    EXPECT_EQ(caller.wait_for(50ms), std::future_status::timeout);
    calls.runPending();
    EXPECT_TRUE(caller.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(UiThreadCallsTest, ShutDownReleasesAWaitingCallerWithoutRunningItsTask) {
    bool ran = false;
    auto caller = std::async(std::launch::async, [&] { return calls.run([&] { ran = true; }); });
    ASSERT_TRUE(waitForWakeUps(1));
    calls.shutDown();
    ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(caller.get());
    calls.runPending();
    EXPECT_FALSE(ran);
}

TEST_F(UiThreadCallsTest, AfterShutDownEveryTaskIsRefusedOnEitherThread) {
    calls.shutDown();
    calls.shutDown();
    int runs = 0;
    EXPECT_FALSE(calls.run([&] { ++runs; }));
    auto caller = std::async(std::launch::async, [&] { return calls.run([&] { ++runs; }); });
    ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(caller.get());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(wakeUps, 0);
}

TEST_F(UiThreadCallsTest, ManyCallsFromTwoThreadsAllRunInOrderPerCaller) {
    constexpr int kCalls = 200;
    std::vector<int> seen[2];
    auto callerOf = [&](int who) {
        return std::async(std::launch::async, [&, who] {
            for (int i = 0; i < kCalls; ++i)
                if (!calls.run([&, i] { seen[who].push_back(i); }))
                    return false;
            return true;
        });
    };
    auto first = callerOf(0);
    auto second = callerOf(1);
    // Serve until both callers are done, as the window's event loop would.
    while (first.wait_for(0ms) != std::future_status::ready ||
           second.wait_for(0ms) != std::future_status::ready) {
        {
            std::unique_lock lock(mutex);
            woken.wait_for(lock, 10ms);
        }
        calls.runPending();
    }
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    for (const std::vector<int>& s : seen) {
        ASSERT_EQ(s.size(), std::size_t(kCalls));
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(s[i], i);
    }
}

} // namespace
} // namespace lattix
