// The real program under X keeps its settings in XDG_CONFIG_HOME, and nowhere else: the window's
// size set in one run is the next run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

// Starts the program twice with one environment: the first run is resized through X and closed,
// the settings file it leaves is read, and the second run must come up at the new size.
class ProgramSettings : public XServerTest {
  public:
    std::string folder(const char* name) {
        const std::string path = configHome_ + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }

    // Asks the X server rather than the program. A missing reply gives 0 by 0, which fails a
    // comparison with a real size instead of dereferencing null.
    std::pair<int, int> sizeOf(xcb_window_t window) {
        auto geometry = own(xcb_get_geometry_reply(
            x_->connection, xcb_get_geometry(x_->connection, window), nullptr));
        return geometry ? std::pair<int, int>(geometry->width, geometry->height)
                        : std::pair<int, int>(0, 0);
    }
};

TEST_F(ProgramSettings, KeepsTheWindowsSizeInTheConfigurationFolderOfXdgConfigHome) {
    const std::string config = folder("config");
    const std::string home = folder("home");
    // HOME leads to a fresh folder, so that a .config appearing there can only come from this run.
    const std::vector<std::string> env = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                                          "XDG_CONFIG_HOME=" + config, "HOME=" + home};
    {
        const std::unique_ptr<ChildProcess> program = startProgram({}, env);
        ASSERT_TRUE(program->started());
        xcb_window_t window = XCB_WINDOW_NONE;
        ASSERT_TRUE(
            waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
        EXPECT_EQ(sizeOf(window), std::pair(240, 320)) << "the first run's";
        // Differs from the first run's 240 by 320 in both directions, so the last check cannot
        // pass on a default size.
        const std::uint32_t size[] = {300, 400};
        xcb_configure_window(x_->connection, window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        // xcb queues requests in the client; without the flush the new size could stay unsent.
        xcb_flush(x_->connection);
        // The program hears of the new size before the close request that follows it.
        closeAndExpectExitCodeZero(window, *program);
    }
    // Looked at only after the first program has been closed, and before the second can write to
    // it.
    const std::string file = config + "/lattix/lattix.conf";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_NE(contentsOf(file).find("windowGeometry="), std::string::npos);
    EXPECT_NE(contentsOf(file).find("depth=25"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home + "/.config")) << "nothing in the home folder";

    const std::unique_ptr<ChildProcess> again = startProgram({}, env);
    ASSERT_TRUE(again->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    EXPECT_EQ(sizeOf(window), std::pair(300, 400));
    closeAndExpectExitCodeZero(window, *again);
}

} // namespace
} // namespace lattix
