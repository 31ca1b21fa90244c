// The real lattix-analyse under a real process limit: it runs on the threads that it gets, says
// so in one line, and finds what one thread finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "tests/support/child_process.h"
#include "tests/support/process_limit.h"

namespace lattix::test {
namespace {

// Asked for the most threads that it searches on, it gets fewer than that under the limit.
std::int32_t processLimit() {
    return std::min(8, maxSearchThreads() - 1);
}

// The output without the leaves, nodes and milliseconds, which depend on the threads.
std::string withoutCounts(const std::string& out) {
    static const std::regex counts(R"( (leaves|nodes|ms)=[0-9]+)");
    return std::regex_replace(out, counts, "");
}

struct LimitCase {
    std::vector<std::string> arguments; // after --threads N
    bool sameAsOneThread;               // whether the output is that of --threads 1
};

TEST(AnalyseProcessLimit, RunsOnTheThreadsItGetsAndSaysHowMany) {
    if (!canLimitProcesses())
        GTEST_SKIP() << "needs root and " << kSetpriv << " to run as nobody";
    if (maxSearchThreads() < 4)
        GTEST_SKIP() << "needs room for a helper and a timer below the most threads";
    const std::string asked = std::to_string(maxSearchThreads());
    const LimitCase cases[] = {
        {{"--time", "600000", "5", "5", "A1-B1"}, true},
        {{"--moves", "--time", "600000", "4", "3"}, true},
        {{"--solve", "--time", "600000", "3"}, true},
        {{"--exact-endgame", "--time", "600000", "4", "6", "A1-B1"}, false},
    };
    const std::regex said("lattix-analyse: ([0-9]+) of " + asked +
                          " search threads could be started\n");
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        std::vector<std::string> arguments{"--threads", asked};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramOutcome limited =
            runToEnd(underProcessLimit(processLimit(), LATTIX_ANALYSE_PROGRAM, arguments),
                     environmentWith({}, {}));
        EXPECT_EQ(limited.status, 0) << limited.err;
        std::smatch started;
        ASSERT_TRUE(std::regex_match(limited.err, started, said)) << limited.err;
        const int threads = std::stoi(started[1]);
        EXPECT_GE(threads, 1);
        EXPECT_LT(threads, processLimit());
        EXPECT_TRUE(limited.out.find("result=") != std::string::npos ||
                    limited.out.find("analysis depth=") != std::string::npos)
            << limited.out;
        if (c.sameAsOneThread) {
            arguments[1] = "1";
            arguments.insert(arguments.begin(), LATTIX_ANALYSE_PROGRAM);
            const ProgramOutcome one = runToEnd(arguments, environmentWith({}, {}));
            ASSERT_EQ(one.status, 0);
            EXPECT_EQ(withoutCounts(limited.out), withoutCounts(one.out));
        }
    }
}

} // namespace
} // namespace lattix::test
