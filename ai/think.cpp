#include <algorithm>
#include <chrono>
#include <thread>

#include "ai/search_threads.h"
#include "ai/searcher.h"

namespace lattix {

namespace {

using Clock = std::chrono::steady_clock;

std::int32_t millisecondsSince(Clock::time_point start) {
    return std::int32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

std::int32_t Searcher::think(std::int32_t maxDepth, std::int32_t timeMs,
                             const IterationObserver& observer) {
    leafCount = nodeCount = depthReached = 0;
    table_->nextGeneration();
    const Clock::time_point start = Clock::now();
    startTimer(std::max(timeMs, 0)); // a negative limit is no time at all

    // Helpers fill the table only; without it they have nothing to share.
    SearchThreads* const helpers =
        helpers_ && useTable && maxDepth > 0 && board->freeCount() > 0 && budget().load() != 0
            ? helpers_.get()
            : nullptr;
    if (helpers)
        helpers->start(*board, aiPlayer, maxDepth);
    // However think() ends, no helper searches on after it.
    struct Finish {
        SearchThreads* helpers;
        Searcher& searcher;
        ~Finish() {
            if (helpers)
                helpers->finish(searcher.leafCount, searcher.nodeCount);
        }
    } finish{helpers, *this};

    std::int32_t result = 0;
    for (std::int32_t depth = 1; depth <= maxDepth; ++depth) {
        depthReached = depth;
        const std::int32_t value = search(depth, kRootAlpha, kRootBeta);
        // An iteration that the stop reached, even at its very end, is dropped whole.
        if (budget().load() == 0)
            break;
        result = bestMove;
        if (helpers)
            helpers->completed(depth);
        if (observer)
            observer({depth, bestMove, value, lastValue, leafCount, nodeCount,
                      millisecondsSince(start)});
    }
    if (helpers) {
        finish.helpers = nullptr;
        helpers->finish(leafCount, nodeCount);
    }
    elapsed = millisecondsSince(start);
    return result;
}

void Searcher::halt() {
    {
        std::lock_guard lock(timers_.mutex);
        timers_.halted = true;
        timers_.budget.store(0);
    }
    timers_.wake.notify_all();
}

Searcher::~Searcher() {
    halt();
    for (std::thread& timer : timerThreads_)
        timer.join();
}

// The new timer is counted before the new limit is stored, under the lock that a waking timer
// takes: an older timer can then never see the count at 0 and clear the new limit.
void Searcher::startTimer(std::int32_t timeMs) {
    joinWokenTimers();
    {
        std::lock_guard lock(timers_.mutex);
        if (timers_.halted)
            return;
        timers_.timerCount.fetch_add(1);
        timers_.budget.store(timeMs);
    }
    try {
        timerThreads_.emplace_back(&Searcher::runTimer, this, timeMs);
    } catch (...) {
        std::lock_guard lock(timers_.mutex);
        timers_.timerCount.fetch_sub(1);
        timers_.budget.store(0); // no timer, no time: never search without a limit
        throw;
    }
}

// Only the timer that wakes while no other is pending clears the budget, so an old timer
// left over from a think that finished early does not stop the next one. A halted searcher
// wakes every timer at once.
void Searcher::runTimer(std::int32_t timeMs) {
    std::unique_lock lock(timers_.mutex);
    timers_.wake.wait_for(lock, std::chrono::milliseconds(timeMs), [&] { return timers_.halted; });
    if (timers_.timerCount.fetch_sub(1) - 1 == 0)
        timers_.budget.store(0);
    timers_.woken.push_back(std::this_thread::get_id());
}

// A woken timer has nothing left to do but return, so joining it takes no time.
void Searcher::joinWokenTimers() {
    std::vector<std::thread::id> woken;
    {
        std::lock_guard lock(timers_.mutex);
        woken.swap(timers_.woken);
    }
    for (const std::thread::id id : woken) {
        const auto timer = std::find_if(timerThreads_.begin(), timerThreads_.end(),
                                        [&](const std::thread& t) { return t.get_id() == id; });
        timer->join();
        timerThreads_.erase(timer);
    }
}

} // namespace lattix
