// The real program in a real X server: start it, make the computer think for a long time, close
// the window as a window manager would, and expect the process to end with exit code 0 soon.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kGrey = 0xB4B4B4;           // a free line
constexpr std::uint32_t kTextBackground = 0xF0F0F0; // behind the status text

class ProgramUnderX : public XServerTest {};

TEST_F(ProgramUnderX, ClosingWhileTheComputerThinksEndsTheProgramWithExitCodeZero) {
    const std::unique_ptr<ChildProcess> program = startProgram();
    ASSERT_TRUE(program->started());

    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    ASSERT_TRUE(
        waitFor([&] { return countPixels(window, 120, 50, 20, 1, kGrey) > 0; }, kStartBound))
        << "the board was never painted";

    // 500 seconds for the computer's move: a click at the end of the time field, two zeros.
    const xcb_keycode_t zero = keycodeOf(0x30);
    ASSERT_NE(zero, 0);
    click(window, 83, 90);
    typeKey(window, zero);
    typeKey(window, zero);
    click(window, 45, 190); // "Ai Do Move"
    ASSERT_TRUE(waitFor([&] { return countPixels(window, 121, 161, 100, 25, kTextBackground) > 0; },
                        kStartBound))
        << "the status never showed the computer thinking";

    const auto closing = Clock::now();
    requestClose(window);
    const std::optional<int> status = program->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // Well below the 500 seconds that the search had been given.
    EXPECT_LT(Clock::now() - closing, 30s);
}

} // namespace
} // namespace lattix
