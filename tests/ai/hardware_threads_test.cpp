#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "ai/engine.h"
#include "ai/search/searcher.h"

namespace lattix {
namespace {

// The processors this thread may run on, or −1 when the system does not say.
std::int32_t allowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
}

// Under taskset, or in a container given a few of the machine's processors, the search takes
// as many threads as it may run on, not one for every processor of the machine: the others
// would only crowd the same processors.
TEST(HardwareThreads, CountsTheProcessorsThatTheThreadMayRunOn) {
    ASSERT_GT(allowedProcessors(), 0);
    EXPECT_EQ(hardwareThreads(), allowedProcessors());

    // On a thread of its own, which it narrows to the first processor it may run on, then to the
    // first two.
    std::int32_t onOne = 0;
    std::int32_t onTwo = 0;
    std::int32_t allowedTwo = 0;
    std::thread([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0; cpu < CPU_SETSIZE && allowedTwo < 2; ++cpu) {
            if (!CPU_ISSET(cpu, &all))
                continue;
            CPU_SET(cpu, &narrowed);
            ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
            (++allowedTwo == 1 ? onOne : onTwo) = hardwareThreads();
        }
        if (allowedTwo == 1)
            onTwo = onOne; // a machine of one processor
    }).join();
    EXPECT_EQ(onOne, 1);
    EXPECT_EQ(onTwo, allowedTwo); // 2, or 1 on a machine of one processor
    // hardwareThreads() counts the processors that the calling thread may run on.
    EXPECT_EQ(hardwareThreads(), allowedProcessors());
}

TEST(HardwareThreads, AreTheProgramsDefaultNumberOfThreads) {
    EXPECT_EQ(programSearchSettings(0, 16).threads, hardwareThreads());
    EXPECT_EQ(programSearchSettings(2, 16).threads, 2); // never above the cap
}

// A count far above the processors is capped at two threads for each: where the programs
// read it and in the engine, for any other caller.
TEST(HardwareThreads, CapTheThreadsAtTwoForEach) {
    const std::int32_t cap = 2 * hardwareThreads();
    EXPECT_EQ(maxSearchThreads(), cap);
    const struct {
        std::int32_t asked;
        std::int32_t searched;
    } cases[] = {
        {1, 1},
        {hardwareThreads(), hardwareThreads()},
        {cap - 1, cap - 1},
        {cap, cap},
        {cap + 1, cap},
        {1024, std::min(1024, cap)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " threads asked");
        EXPECT_EQ(cappedThreads(c.asked), c.searched);
        EXPECT_EQ(programSearchSettings(c.asked, 16).threads, c.searched);
    }
    for (const bool exact : {false, true}) {
        SearchSettings settings{cap + 3, 1};
        settings.exactEndgame = exact;
        const Engine engine(settings);
        EXPECT_EQ(engine.threadCount() + engine.threadsNotStarted(), cap) << exact;
    }
}

} // namespace
} // namespace lattix
