// The installed lattix, from the scratch prefix, under a real X server: it shows its window
// with the window class that the desktop entry names, so that the desktop groups the window
// with the entry and its icon.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

class InstalledProgram : public XServerTest {};

TEST_F(InstalledProgram, ShowsItsWindowWithTheDesktopEntrysWindowClass) {
    const std::unique_ptr<ChildProcess> program =
        startProgram({}, {std::string("DISPLAY=").append(display_), "QT_QPA_PLATFORM=xcb"});
    ASSERT_TRUE(program->started()) << LATTIX_PROGRAM;
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    // Instance and class: the program's name and the StartupWMClass of the desktop entry.
    EXPECT_EQ(textProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
              std::string("lattix\0Lattix_AI\0", 17));
    EXPECT_EQ(textProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")),
              "Lattix AI — P1 0 : 0 P2 — P1 to move");
    closeAndExpectExitCodeZero(window, *program);
}

} // namespace
} // namespace lattix
