#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/window_services.h"

namespace lattix::fuzz {

// A window for the game under fuzzing: it keeps the move list that the game tells it about,
// from whichever thread, and notes every call that breaks the game's side of the contract. It
// cannot raise those faults itself, since the game swallows whatever its guarded steps throw.
class RecordingWindow : public WindowServices {
  public:
    struct Move {
        std::string text;
        bool typed; // added on the window's thread, so by humanMove
    };

    RecordingWindow(); // the constructing thread is the window's thread

    void addMoveText(std::string_view text) override;
    void removeTopMove() override;
    void clearMoves() override;
    void setStats(std::string_view text) override;
    void redraw() override {}
    std::int32_t readDepth() override { return depth_.load(); }
    std::int32_t readTime() override { return time_.load(); }

    void setLimits(std::int32_t depth, std::int32_t timeMs);
    // The text of the humanMove about to be issued: the only text it may add to the list.
    void expectTyped(std::string_view text);

    std::vector<Move> moves() const; // oldest first
    std::vector<std::string> takeFaults();

  private:
    bool onWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    void fault(std::string what); // the mutex must be held

    const std::thread::id windowThread_;
    std::atomic<std::int32_t> depth_{0};
    std::atomic<std::int32_t> time_{0};

    mutable std::mutex mutex_; // guards everything below
    std::vector<Move> moves_;
    std::string typed_;
    std::vector<std::string> faults_;
};

// Whether text matches pattern, where each %i in pattern stands for a decimal integer with an
// optional minus sign.
bool matchesFormat(std::string_view text, std::string_view pattern);

} // namespace lattix::fuzz
