#pragma once

#include <cstdint>
#include <string_view>

namespace lattix {

// What the game needs of its window. The Qt window implements it; tests use a recording fake.
// addMoveText, setStats, redraw, readDepth and readTime are also called from the computer's
// thread; each is finished when it returns, so the caller may reuse its text at once.
// ~Game runs on the window's thread and waits for the computer's turn to end, and that turn
// may call these to its end: a service that waits for the window's thread must stop waiting
// once that thread is closing the window.
class WindowServices {
  public:
    virtual ~WindowServices() = default;

    virtual void addMoveText(std::string_view text) = 0; // new top entry of the move list
    virtual void removeTopMove() = 0;
    virtual void clearMoves() = 0;
    virtual void setStats(std::string_view text) = 0; // replaces the statistics field
    virtual void redraw() = 0;            // requests a repaint of the whole window; returns at once
    virtual std::int32_t readDepth() = 0; // the depth field as a number, 0 when it holds none
    virtual std::int32_t readTime() = 0;  // the time field in milliseconds, likewise
};

} // namespace lattix
