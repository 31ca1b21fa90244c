// The real program under X, started with Qt's own options: they still reach Qt.
#include <gtest/gtest.h>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

class ProgramWithQtOptions : public XServerTest {};

TEST_F(ProgramWithQtOptions, PlatformDisplayAndInstanceNameReachQt) {
    // No display in the environment and another platform there: only the options say where.
    const std::unique_ptr<ChildProcess> program = startProgram(
        {"-platform", "xcb", "-display", display_, "-style", "Fusion", "-name", "renamed"},
        {"DISPLAY=", "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound))
        << "no window on the display given by -display";
    // -name is the instance part of the window class.
    EXPECT_EQ(textProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
              std::string("renamed\0Lattix_AI\0", 18));
    closeAndExpectExitCodeZero(window, *program);
}

} // namespace
} // namespace lattix
