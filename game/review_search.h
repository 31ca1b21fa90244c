#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/engine.h"
#include "game/game_record.h"
#include "game/review.h"

namespace lattix {

// The engine of the window's review: as many threads as the game's, and the review's tables of
// the memory plan, which take their memory only as the searches touch them.
SearchSettings reviewSearchSettings(std::int32_t threads);

// What a review has given since it was last asked.
struct ReviewProgress {
    std::vector<MoveReview> moves; // reviewed, in the order reviewed (reviewGame())
    bool finished = false;         // every move of the game is reviewed
};

// The review of a game (reviewGame) on a thread of its own with an engine of its own, so that
// nothing waits for it. Started, stopped and read on one thread (the window's).
class ReviewSearch {
  public:
    // The engine of reviewSearchSettings(threads).
    explicit ReviewSearch(std::int32_t threads);
    // Stops the review at once and joins its thread.
    ~ReviewSearch();
    ReviewSearch(const ReviewSearch&) = delete;
    ReviewSearch& operator=(const ReviewSearch&) = delete;

    // Stops any review before, then reviews the record's moves in order, timeMs each. changed is
    // called on the review's thread after each move reviewed and once the last one is; it must
    // not wait for the thread that called start(). False, with nothing reviewed, when the system
    // gives no thread for it (a process limit).
    bool start(const GameRecord& record, std::int32_t timeMs, std::function<void()> changed);
    // At once: the running search stops, the move it cut short is dropped and the thread is
    // joined. The moves reviewed before are still there to take.
    void stop();
    // The moves reviewed since the last take, and whether the review has finished.
    ReviewProgress take();
    // Whether a review was started and has neither finished nor been stopped.
    bool running() const;
    // Whether a search of the review runs now, its time limit armed: a stop now cuts it short.
    bool searching() const { return engine_.timing(); }

  private:
    void review(GameRecord record, std::int32_t timeMs, std::function<void()> changed);

    Engine engine_;                    // the review thread's alone while it runs
    mutable std::mutex mutex_;         // guards reviewed_ and finished_
    std::vector<MoveReview> reviewed_; // not taken yet
    bool finished_ = false;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

} // namespace lattix
