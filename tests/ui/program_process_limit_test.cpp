// The real program under a real process limit: its window opens and plays with the threads
// that the engine gets, with the exact endgame too, and one line says how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "tests/support/process_limit.h"
#include "tests/support/program_under_x.h"
#include "tests/support/sanitized.h"

namespace lattix {
namespace {

using namespace std::chrono_literals;

// Asked for the most threads that it searches on, beside the window's own thread, it gets
// fewer than that under the limit.
std::int32_t processLimit() {
    return std::min(16, maxSearchThreads() + 2);
}

constexpr std::uint32_t kGrey = 0xB4B4B4; // a free line

class ProgramUnderProcessLimit : public XServerTest,
                                 public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ProgramUnderProcessLimit, PlaysOnTheThreadsItGetsAndSaysHowMany) {
    if (!test::canLimitProcesses())
        GTEST_SKIP() << "needs root and " << test::kSetpriv << " to run as nobody";
    // The sanitizers' own work at exit needs processes of its own, which the limit may refuse:
    // the release build runs it.
    if (test::kSanitizedBuild)
        GTEST_SKIP() << "left to the release build";
    if (maxSearchThreads() < 4)
        GTEST_SKIP() << "needs room for a helper and the turn's threads below the most threads";
    const std::string asked = std::to_string(maxSearchThreads());
    std::vector<std::string> options{"--threads", asked};
    options.insert(options.end(), GetParam().begin(), GetParam().end());
    const std::string errors = testing::TempDir() + "process_limit_" + std::to_string(getpid());
    std::vector<std::string> arguments =
        test::underProcessLimit(processLimit(), LATTIX_PROGRAM, options);
    const std::string setpriv = arguments.front();
    arguments.erase(arguments.begin());
    const std::unique_ptr<ChildProcess> program =
        startProgram(arguments, {std::string("DISPLAY=").append(display_), "QT_QPA_PLATFORM=xcb"},
                     setpriv, {"/dev/null", "", errors});
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound))
        << contentsOf(errors);
    const auto geometry = own(
        xcb_get_geometry_reply(x_->connection, xcb_get_geometry(x_->connection, window), nullptr));
    ASSERT_TRUE(geometry);
    const auto freeLines = [&] {
        return countPixels(window, 0, 0, geometry->width, geometry->height, kGrey);
    };
    ASSERT_TRUE(waitFor([&] { return freeLines() > 0; }, kStartBound));

    // The computer's move takes a free line: fewer grey pixels once it is drawn.
    const int freeBefore = freeLines();
    click(window, 45, 190); // "Ai Do Move"
    EXPECT_TRUE(waitFor([&] { return freeLines() < freeBefore; }, kStartBound))
        << "the computer never moved";
    EXPECT_FALSE(program->waitForExit(0s).has_value());
    closeAndExpectExitCodeZero(window, *program);

    std::smatch started;
    const std::string said = contentsOf(errors);
    ASSERT_TRUE(std::regex_search(
        said, started,
        std::regex("lattix: ([0-9]+) of " + asked + " search threads could be started\n")))
        << said;
    EXPECT_GE(std::stoi(started[1]), 1);
    EXPECT_LT(std::stoi(started[1]), processLimit());
    unlink(errors.c_str());
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramUnderProcessLimit,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--exact-endgame"}));

} // namespace
} // namespace lattix
