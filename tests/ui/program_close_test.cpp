// The real program, closed at random moments after "Ai Do Move" while the computer searches
// with a time limit of minutes: every run must end with exit code 0, long before the search
// would have. The delays come from a fixed seed (LATTIX_STRESS_SEED replaces it); each run
// prints its delay and how long the program took from the close request to its exit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kDefaultSeed = 20240611;
constexpr int kRuns = 5;
// Only a hang fails: the search was given 500 s, and a sanitizer build's exit includes its
// leak check.
constexpr auto kExitBound = 20s;

constexpr std::uint32_t kGrey = 0xB4B4B4;           // a free line
constexpr std::uint32_t kTextBackground = 0xF0F0F0; // behind the status text
constexpr std::uint32_t kText = 0x000000;           // the edit fields' text

std::uint32_t seed() {
    const char* text = std::getenv("LATTIX_STRESS_SEED");
    return text != nullptr && *text != '\0' ? std::uint32_t(std::strtoul(text, nullptr, 10))
                                            : kDefaultSeed;
}

class ProgramClose : public XServerTest {};

TEST_F(ProgramClose, ClosedAtRandomMomentsOfASearchItExitsWithCodeZero) {
    const std::uint32_t s = seed();
    SCOPED_TRACE("seed " + std::to_string(s));
    std::mt19937 random(s);
    const xcb_keycode_t zero = keycodeOf(0x30);
    const xcb_keycode_t eight = keycodeOf(0x38);
    const xcb_keycode_t backspace = keycodeOf(0xFF08);
    ASSERT_NE(zero, 0);
    ASSERT_NE(eight, 0);
    ASSERT_NE(backspace, 0);

    int closedWhileThinking = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int delayMs = std::uniform_int_distribution<int>(0, 500)(random);
        const bool largeBoard = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        SCOPED_TRACE("run " + std::to_string(run) + ", delay " + std::to_string(delayMs) + " ms");

        const std::unique_ptr<ChildProcess> program = startProgram();
        ASSERT_TRUE(program->started());
        xcb_window_t window = XCB_WINDOW_NONE;
        ASSERT_TRUE(
            waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
        ASSERT_TRUE(
            waitFor([&] { return countPixels(window, 120, 50, 20, 1, kGrey) > 0; }, kStartBound))
            << "the board was never painted";

        if (largeBoard) { // 8 × 8 dots instead of 4 × 4: the size field's "4" becomes "8"
            click(window, 83, 110);
            typeKey(window, backspace);
            typeKey(window, eight);
            click(window, 45, 150); // "New Game"
            // The line B1-B2 of 8 × 8 dots crosses the first quad of 4 × 4.
            ASSERT_TRUE(waitFor([&] { return countPixels(window, 127, 55, 1, 20, kGrey) > 0; },
                                kStartBound))
                << "no new game of 8 × 8 dots";
        }
        // 500 seconds for the computer's move: two zeros at the end of the time field, which
        // then shows more dark text pixels.
        const int timeTextBefore = countPixels(window, 6, 81, 78, 18, kText);
        click(window, 83, 90);
        typeKey(window, zero);
        typeKey(window, zero);
        ASSERT_TRUE(
            waitFor([&] { return countPixels(window, 6, 81, 78, 18, kText) > timeTextBefore; },
                    kStartBound))
            << "the time field did not take the zeros";
        click(window, 45, 190);                                          // "Ai Do Move"
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); // the random moment

        const bool thinkingShown = countPixels(window, 121, 161, 100, 25, kTextBackground) > 0;
        closedWhileThinking += thinkingShown;
        const auto closing = Clock::now();
        requestClose(window);
        const std::optional<int> status = program->waitForExit(kExitBound);
        const auto closeToExit =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        std::cout << "run " << run << ": " << (largeBoard ? "8" : "4") << " dots, closed "
                  << delayMs << " ms after Ai Do Move" << (thinkingShown ? " (thinking shown)" : "")
                  << ", exit after " << closeToExit.count() << " ms\n";
    }
    // Whatever the delays, the search with its 500 s runs for the rest of every run; at least
    // one close must have come while its status was on screen.
    EXPECT_GT(closedWhileThinking, 0);
}

} // namespace
} // namespace lattix
