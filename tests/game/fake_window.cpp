#include "tests/game/fake_window.h"

#include <algorithm>

namespace lattix::testing {

const char* serviceName(Service service) {
    switch (service) {
    case Service::addMoveText:
        return "addMoveText";
    case Service::removeTopMove:
        return "removeTopMove";
    case Service::clearMoves:
        return "clearMoves";
    case Service::setStats:
        return "setStats";
    case Service::redraw:
        return "redraw";
    case Service::readDepth:
        return "readDepth";
    case Service::readTime:
        return "readTime";
    }
    return "?";
}

void PrintTo(Service service, std::ostream* out) {
    *out << serviceName(service);
}

void PrintTo(const Call& call, std::ostream* out) {
    *out << serviceName(call.service) << "(\"" << call.text << "\") status \"" << call.status
         << "\"";
}

FakeWindow::~FakeWindow() {
    release();
}

void FakeWindow::addMoveText(std::string_view text) {
    record(Service::addMoveText, text);
    std::lock_guard lock(mutex_);
    moveList_.emplace_front(text);
}

void FakeWindow::removeTopMove() {
    record(Service::removeTopMove);
    std::lock_guard lock(mutex_);
    if (!moveList_.empty())
        moveList_.pop_front();
}

void FakeWindow::clearMoves() {
    record(Service::clearMoves);
    std::lock_guard lock(mutex_);
    moveList_.clear();
}

void FakeWindow::setStats(std::string_view text) {
    record(Service::setStats, text);
    std::lock_guard lock(mutex_);
    stats_ = text;
}

void FakeWindow::redraw() {
    record(Service::redraw);
}

std::int32_t FakeWindow::readDepth() {
    record(Service::readDepth);
    std::lock_guard lock(mutex_);
    if (!depthsAhead_.empty()) {
        depth_ = depthsAhead_.front();
        depthsAhead_.pop_front();
    }
    return depth_;
}

std::int32_t FakeWindow::readTime() {
    record(Service::readTime);
    std::lock_guard lock(mutex_);
    return time_;
}

void FakeWindow::setDepth(std::int32_t depth) {
    std::lock_guard lock(mutex_);
    depth_ = depth;
    depthsAhead_.clear();
}

void FakeWindow::setDepths(std::vector<std::int32_t> depths) {
    std::lock_guard lock(mutex_);
    depthsAhead_.assign(depths.begin(), depths.end());
}

void FakeWindow::setTime(std::int32_t milliseconds) {
    std::lock_guard lock(mutex_);
    time_ = milliseconds;
}

void FakeWindow::watch(const Game& game) {
    std::lock_guard lock(mutex_);
    watched_ = &game;
}

std::vector<Call> FakeWindow::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Call> FakeWindow::callsSince(std::size_t first) const {
    std::lock_guard lock(mutex_);
    return {calls_.begin() + std::ptrdiff_t(std::min(first, calls_.size())), calls_.end()};
}

std::size_t FakeWindow::callCount() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

std::size_t FakeWindow::count(Service service) const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(calls_.begin(), calls_.end(),
                                     [&](const Call& call) { return call.service == service; }));
}

std::deque<std::string> FakeWindow::moveList() const {
    std::lock_guard lock(mutex_);
    return moveList_;
}

std::string FakeWindow::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void FakeWindow::holdCall(Service service, std::size_t ordinal) {
    std::size_t already = 0;
    for (const Call& call : calls())
        already += call.service == service;
    std::lock_guard lock(mutex_);
    holding_ = true;
    heldService_ = service;
    heldCall_ = already + ordinal;
    held_ = released_ = false;
}

bool FakeWindow::waitUntilHeld(std::chrono::seconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return held_; });
}

void FakeWindow::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void FakeWindow::record(Service service, std::string_view text) {
    const Game* game = nullptr;
    {
        std::lock_guard lock(mutex_);
        game = watched_;
    }
    // Read outside the window's lock: the game takes its own lock for the status.
    std::string status = game ? game->status() : std::string();

    std::unique_lock lock(mutex_);
    calls_.push_back({service, std::string(text), std::move(status)});
    if (!holding_ || service != heldService_)
        return;
    std::size_t seen = 0;
    for (const Call& call : calls_)
        seen += call.service == service;
    if (seen != heldCall_)
        return;
    held_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return released_; });
    holding_ = false;
}

} // namespace lattix::testing
