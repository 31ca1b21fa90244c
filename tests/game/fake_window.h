#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace lattix::testing {

enum class Service {
    addMoveText,
    removeTopMove,
    clearMoves,
    setStats,
    redraw,
    readDepth,
    readTime
};

const char* serviceName(Service service);
void PrintTo(Service service, std::ostream* out);

// One service call as the window saw it: the text passed (empty for services without one) and,
// once a game is watched, the game's status line at the moment of the call.
struct Call {
    Service service;
    std::string text;
    std::string status;
};
void PrintTo(const Call& call, std::ostream* out);

// A window that records every service call in order and keeps a move list and a statistics
// field the way the real window does. Every member may be called from any thread.
class FakeWindow : public WindowServices {
  public:
    ~FakeWindow() override;

    void addMoveText(std::string_view text) override;
    void removeTopMove() override;
    void clearMoves() override;
    void setStats(std::string_view text) override;
    void redraw() override;
    std::int32_t readDepth() override;
    std::int32_t readTime() override;

    void setDepth(std::int32_t depth);
    // The next reads of the depth field give depths in order, and every later read the last.
    void setDepths(std::vector<std::int32_t> depths);
    void setTime(std::int32_t milliseconds);

    // From now on each call also records the game's status line at that moment.
    void watch(const Game& game);

    std::vector<Call> calls() const;
    std::vector<Call> callsSince(std::size_t first) const;
    std::size_t callCount() const;
    std::size_t count(Service service) const;
    std::deque<std::string> moveList() const; // top entry first
    std::string stats() const;

    // The ordinal-th call of service from now on (1 for the next) is recorded and then waits
    // in the window until release(). The wait is bounded, so a failed test cannot hang in it.
    void holdCall(Service service, std::size_t ordinal);
    bool waitUntilHeld(std::chrono::seconds bound = std::chrono::seconds(30));
    void release();

  private:
    void record(Service service, std::string_view text = {});

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const Game* watched_ = nullptr;
    std::vector<Call> calls_;
    std::deque<std::string> moveList_;
    std::string stats_ = "Aistatistics:";
    std::int32_t depth_ = 25;
    std::deque<std::int32_t> depthsAhead_;
    std::int32_t time_ = 5000;

    bool holding_ = false;
    Service heldService_ = Service::readTime;
    std::size_t heldCall_ = 0; // count of heldService_ that the held call reaches
    bool held_ = false;
    bool released_ = false;
};

} // namespace lattix::testing
