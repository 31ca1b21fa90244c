// Running the real program in its own X server: a fixture that starts Xvfb, finds the
// program's window and sends it the input and the close request that a user and a window
// manager would.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace lattix {

struct XcbConnection {
    explicit XcbConnection(const std::string& display)
        : connection(xcb_connect(display.c_str(), nullptr)) {}
    ~XcbConnection() { xcb_disconnect(connection); }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;
    xcb_connection_t* connection;
};

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

class XServerTest : public testing::Test {
  protected:
    static constexpr auto kStartBound = std::chrono::seconds(60); // only a hang fails

    // The X server's screen: width x height x depth.
    std::string screen = "640x480x24";

    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{LATTIX_XVFB, "-displayfd", std::to_string(fds[1]), "-screen",
                                     "0", screen, "-nolisten", "tcp"},
            environmentWith({}, {}));
        close(fds[1]);
        ASSERT_TRUE(server_->started());
        display_ = ':';
        display_ += readLine(fds[0]);
        close(fds[0]);
        ASSERT_NE(display_, ":") << "the X server reported no display";
        x_ = std::make_unique<XcbConnection>(display_);
        ASSERT_EQ(xcb_connection_has_error(x_->connection), 0);
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(x_->connection)).data;
        char folder[] = "/tmp/lattix_config_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        configHome_ = folder;
    }

    void TearDown() override {
        std::error_code ignored;
        if (!configHome_.empty())
            std::filesystem::remove_all(configHome_, ignored);
    }

    // The program in this X server; a sanitizer build's leak check is told about the one leak
    // that is not the program's.
    std::unique_ptr<ChildProcess> startProgram() {
        return startProgram({}, {std::string("DISPLAY=").append(display_), "QT_QPA_PLATFORM=xcb"});
    }

    // The same with arguments and the environment's variables given here, and its standard
    // streams in the files given (the test's own where none is).
    std::unique_ptr<ChildProcess> startProgram(const std::vector<std::string>& arguments,
                                               std::vector<std::string> env,
                                               const std::string& program = LATTIX_PROGRAM,
                                               const StandardStreams& streams = {}) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        env.push_back("LSAN_OPTIONS=suppressions=" LATTIX_LEAK_SUPPRESSIONS);
        // The program keeps its settings in a folder of the test's, never the user's own.
        const bool configGiven = std::any_of(env.begin(), env.end(), [](const std::string& e) {
            return e.starts_with("XDG_CONFIG_HOME=");
        });
        if (!configGiven)
            env.push_back("XDG_CONFIG_HOME=" + configHome_);
        return std::make_unique<ChildProcess>(argv, environmentWith({}, env), streams);
    }

    static std::string readLine(int fd) {
        std::string text;
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 60000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }

    xcb_atom_t atom(const char* name) {
        auto reply = own(xcb_intern_atom_reply(
            x_->connection,
            xcb_intern_atom(x_->connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The program's top-level window, found by its window class, once it is mapped.
    xcb_window_t findWindow() {
        auto tree = own(xcb_query_tree_reply(
            x_->connection, xcb_query_tree(x_->connection, screen_->root), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::string wmClass =
                textProperty(children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            auto attributes = own(xcb_get_window_attributes_reply(
                x_->connection, xcb_get_window_attributes(x_->connection, children[i]), nullptr));
            if (wmClass.find(std::string("Lattix_AI") + '\0') != std::string::npos && attributes &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                return children[i];
        }
        return XCB_WINDOW_NONE;
    }

    // A text property of a window, such as WM_CLASS (its parts separated by zero bytes).
    std::string textProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        auto reply = own(xcb_get_property_reply(
            x_->connection, xcb_get_property(x_->connection, 0, window, property, type, 0, 256),
            nullptr));
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           std::size_t(xcb_get_property_value_length(reply.get())));
    }

    // Counts the pixels of one colour in a rectangle of the window.
    int countPixels(xcb_window_t window, int x, int y, int width, int height, std::uint32_t rgb) {
        auto image = own(xcb_get_image_reply(
            x_->connection,
            xcb_get_image(x_->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0u),
            nullptr));
        if (!image || image->depth != 24)
            return 0;
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += (pixels[i] & 0xFFFFFF) == rgb;
        return found;
    }

    template <class Condition> bool waitFor(Condition condition, Clock::duration bound) {
        const auto deadline = Clock::now() + bound;
        while (Clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    void sendButton(xcb_window_t window, bool press, int x, int y) {
        xcb_button_press_event_t event{};
        event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        event.detail = 1;
        event.time = ++time_;
        event.root = screen_->root;
        event.event = window;
        event.event_x = std::int16_t(x);
        event.event_y = std::int16_t(y);
        event.root_x = std::int16_t(x);
        event.root_y = std::int16_t(y);
        event.state = press ? 0 : XCB_BUTTON_MASK_1;
        event.same_screen = 1;
        xcb_send_event(x_->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x_->connection);
    }

    // Clicks spaced apart in the events' clock, so that none pair up as a double click.
    void click(xcb_window_t window, int x, int y) {
        time_ += 1000;
        sendButton(window, true, x, y);
        sendButton(window, false, x, y);
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(x_->connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto mapping = own(xcb_get_keyboard_mapping_reply(
            x_->connection,
            xcb_get_keyboard_mapping(x_->connection, setup->min_keycode, std::uint8_t(count)),
            nullptr));
        if (!mapping)
            return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int k = 0; k < count; ++k)
            if (keysyms[k * mapping->keysyms_per_keycode] == keysym)
                return xcb_keycode_t(setup->min_keycode + k);
        return 0;
    }

    void typeKey(xcb_window_t window, xcb_keycode_t keycode) {
        for (const bool press : {true, false}) {
            xcb_key_press_event_t event{};
            event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            event.detail = keycode;
            event.time = ++time_;
            event.root = screen_->root;
            event.event = window;
            event.same_screen = 1;
            xcb_send_event(x_->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(x_->connection);
    }

    // Closes the window as a window manager would; the program is to end with exit code 0.
    void closeAndExpectExitCodeZero(xcb_window_t window, ChildProcess& program) {
        requestClose(window);
        const std::optional<int> status = program.waitForExit(kStartBound);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    // What a window manager sends when the user closes the window.
    void requestClose(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x_->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x_->connection);
    }

    std::unique_ptr<ChildProcess> server_;
    std::string configHome_; // the programs' XDG_CONFIG_HOME, emptied at the end
    std::string display_;
    std::unique_ptr<XcbConnection> x_;
    xcb_screen_t* screen_ = nullptr;
    xcb_timestamp_t time_ = 1000;
};

} // namespace lattix
