// The real lattix-analyse asked for a thousand threads on the largest board: it runs on at most
// two for each hardware thread, so a search starts and ends within its time limit whatever the
// count asked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>

#include "ai/engine.h"
#include "tests/support/child_process.h"

namespace lattix::test {
namespace {

using namespace std::chrono_literals;

// The threads of a running process, 0 once it has gone.
std::size_t threadsOf(pid_t pid) {
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task",
                                                    error);
    return error ? 0 : std::size_t(std::distance(tasks, std::filesystem::directory_iterator()));
}

TEST(AnalyseThreadCap, AThousandThreadsAskedRunOnTwoForEachHardwareThread) {
    const std::string stem = testing::TempDir() + "thread_cap_" + std::to_string(getpid());
    ChildProcess program({LATTIX_ANALYSE_PROGRAM, "--threads", "1024", "--time", "500", "26", "30"},
                         environmentWith({}, {}), {"/dev/null", stem + ".out", stem + ".err"});
    ASSERT_TRUE(program.started());
    std::size_t most = 0;
    std::optional<int> status;
    // Only a hang fails: the search has 500 ms.
    const auto deadline = Clock::now() + 60s;
    while (!(status = program.waitForExit(1ms)) && Clock::now() < deadline)
        most = std::max(most, threadsOf(program.pid()));
    ASSERT_TRUE(status.has_value()) << "the search did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << contentsOf(stem + ".err");
    // The main thread and its helpers, the threads that back the table before the search, as
    // many, and the time limit's timer.
    EXPECT_LE(most, 2 * std::size_t(maxSearchThreads()) + 1);
    EXPECT_GE(most, std::size_t(std::min(maxSearchThreads(), 1024))) << "every helper started";
    EXPECT_NE(contentsOf(stem + ".out").find("result="), std::string::npos);
    EXPECT_EQ(contentsOf(stem + ".err"), "");
    std::filesystem::remove(stem + ".out");
    std::filesystem::remove(stem + ".err");
}

} // namespace
} // namespace lattix::test
