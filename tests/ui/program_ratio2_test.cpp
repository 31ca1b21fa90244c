// The real program under X with QT_SCALE_FACTOR=2: the window is 480 × 640 device pixels and
// the board is drawn at twice its size.
#include <gtest/gtest.h>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

constexpr std::uint32_t kGrey = 0xB4B4B4; // a free line

class ProgramAtRatio2 : public XServerTest {
  protected:
    ProgramAtRatio2() { screen = "800x800x24"; }
};

TEST_F(ProgramAtRatio2, WindowIsTwiceTheSizeInDevicePixelsWithEveryLineTwiceAsWide) {
    const std::unique_ptr<ChildProcess> program = startProgram(
        {}, {std::string("DISPLAY=").append(display_), "QT_QPA_PLATFORM=xcb", "QT_SCALE_FACTOR=2"});
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    auto geometry = own(
        xcb_get_geometry_reply(x_->connection, xcb_get_geometry(x_->connection, window), nullptr));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 480);
    EXPECT_EQ(geometry->height, 640);
    // A1-B1, a free line at y 50 from x 110 to 150: device rows 100 and 101, nothing beside.
    ASSERT_TRUE(
        waitFor([&] { return countPixels(window, 240, 100, 40, 2, kGrey) == 80; }, kStartBound))
        << "the board was never painted at twice its size";
    EXPECT_EQ(countPixels(window, 240, 99, 40, 1, kGrey), 0);
    EXPECT_EQ(countPixels(window, 240, 102, 40, 1, kGrey), 0);
    closeAndExpectExitCodeZero(window, *program);
}

} // namespace
} // namespace lattix
