#include "tests/fuzz/recording_window.h"

#include <utility>

namespace lattix::fuzz {

RecordingWindow::RecordingWindow() : windowThread_(std::this_thread::get_id()) {}

void RecordingWindow::addMoveText(std::string_view text) {
    std::lock_guard lock(mutex_);
    const bool typed = onWindowThread();
    if (typed && text != typed_)
        fault("humanMove listed \"" + std::string(text) + "\" for the typed \"" + typed_ + "\"");
    moves_.push_back({std::string(text), typed});
}

void RecordingWindow::removeTopMove() {
    std::lock_guard lock(mutex_);
    if (!onWindowThread())
        fault("removeTopMove off the window's thread");
    if (moves_.empty())
        fault("removeTopMove on an empty move list");
    else
        moves_.pop_back();
}

void RecordingWindow::clearMoves() {
    std::lock_guard lock(mutex_);
    if (!onWindowThread())
        fault("clearMoves off the window's thread");
    moves_.clear();
}

void RecordingWindow::setStats(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (onWindowThread())
        fault("setStats on the window's thread");
    // With the exact endgame a proof adds its margin.
    if (!matchesFormat(text, "time:%i") && !matchesFormat(text, "l:%i\nn:%i\na:%i\nd:%i\nt:%i") &&
        !matchesFormat(text, "l:%i\nn:%i\na:%i\nd:%i\nt:%i\nx:%i"))
        fault("statistics text \"" + std::string(text) + "\"");
}

void RecordingWindow::setLimits(std::int32_t depth, std::int32_t timeMs) {
    depth_.store(depth);
    time_.store(timeMs);
}

void RecordingWindow::expectTyped(std::string_view text) {
    std::lock_guard lock(mutex_);
    typed_ = text;
}

std::vector<RecordingWindow::Move> RecordingWindow::moves() const {
    std::lock_guard lock(mutex_);
    return moves_;
}

std::vector<std::string> RecordingWindow::takeFaults() {
    std::lock_guard lock(mutex_);
    return std::exchange(faults_, {});
}

void RecordingWindow::fault(std::string what) {
    faults_.push_back(std::move(what));
}

bool matchesFormat(std::string_view text, std::string_view pattern) {
    std::size_t t = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        if (pattern.substr(p, 2) != "%i") {
            if (t == text.size() || text[t++] != pattern[p])
                return false;
            continue;
        }
        ++p;
        if (t < text.size() && text[t] == '-')
            ++t;
        const std::size_t digits = t;
        while (t < text.size() && text[t] >= '0' && text[t] <= '9')
            ++t;
        if (t == digits)
            return false;
    }
    return t == text.size();
}

} // namespace lattix::fuzz
