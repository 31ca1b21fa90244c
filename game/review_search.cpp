#include "game/review_search.h"

#include <system_error>

namespace lattix {

SearchSettings reviewSearchSettings(std::int32_t threads) {
    SearchSettings settings;
    settings.threads = threads;
    settings.purpose = MemoryPurpose::Review;
    return settings;
}

ReviewSearch::ReviewSearch(std::int32_t threads) : engine_(reviewSearchSettings(threads)) {}

ReviewSearch::~ReviewSearch() {
    stop();
}

bool ReviewSearch::start(const GameRecord& record, std::int32_t timeMs,
                         std::function<void()> changed) {
    stop();
    {
        std::lock_guard lock(mutex_);
        reviewed_.clear();
        finished_ = false;
    }
    stopped_ = false;
    engine_.clearStop(); // the stop that ended a review before is not one for this review
    try {
        thread_ = std::thread(&ReviewSearch::review, this, record, timeMs, std::move(changed));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReviewSearch::review(GameRecord record, std::int32_t timeMs, std::function<void()> changed) {
    const auto reviewed = [&](const MoveReview& move) {
        {
            std::lock_guard lock(mutex_);
            reviewed_.push_back(move);
        }
        if (changed)
            changed();
    };
    reviewGame(engine_, record, timeMs, reviewed, &stopped_);
    engine_.releaseMemory(); // the window keeps little beside a review that has ended
    if (stopped_)
        return;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    if (changed)
        changed();
}

void ReviewSearch::stop() {
    if (!thread_.joinable())
        return;
    stopped_ = true; // before the stop, so that the review sees why its search ended
    engine_.stop();
    thread_.join();
}

ReviewProgress ReviewSearch::take() {
    std::lock_guard lock(mutex_);
    ReviewProgress progress{std::move(reviewed_), finished_};
    reviewed_.clear();
    return progress;
}

bool ReviewSearch::running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable() && !stopped_ && !finished_;
}

} // namespace lattix
