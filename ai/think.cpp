#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "ai/search_threads.h"
#include "ai/searcher.h"
#include "board/elapsed.h"

namespace lattix {

std::int32_t Searcher::think(std::int32_t maxDepth, std::int32_t timeMs,
                             const IterationObserver& observer) {
    leafCount = nodeCount = sharedNodeCount = depthReached = 0;
    if (useTable)
        prepareTable(board->size()); // sized for the board and backed before the time starts
    if (table_)
        table_->nextGeneration();
    const Clock::time_point start = Clock::now();
    // However think() ends, its timer is retired before it returns.
    struct Retire {
        Searcher& searcher;
        ~Retire() { searcher.retireTimer(); }
    } retire{*this};
    armTimer(std::max(timeMs, 0), start); // a negative limit is no time at all

    // Without the table the search runs alone: --no-table counts the plain search's nodes.
    SearchThreads* const helpers = helpers_ && useTable && maxDepth > 0 && board->freeCount() > 0 &&
                                           state().load() != State::Stopped
                                       ? helpers_.get()
                                       : nullptr;
    if (helpers)
        helpers->start(*this);
    sharing_ = helpers;
    lastBest_ = -1;
    // However think() ends, no helper searches on after it.
    struct Finish {
        SearchThreads* helpers;
        Searcher& searcher;
        ~Finish() {
            searcher.sharing_ = nullptr;
            if (helpers)
                helpers->finish(searcher.leafCount, searcher.nodeCount);
        }
    } finish{helpers, *this};

    completedValue_ = 0;
    const std::int32_t result = deepen(maxDepth, start, observer, finish.helpers);
    sharing_ = nullptr;
    if (finish.helpers) {
        finish.helpers->finish(leafCount, nodeCount);
        finish.helpers = nullptr;
    }
    elapsed = millisecondsSince(start);
    return result;
}

// helpers, if set, search along; they are finished here once there is nothing left for them.
std::int32_t Searcher::deepen(std::int32_t maxDepth, Clock::time_point start,
                              const IterationObserver& observer, SearchThreads*& helpers) {
    std::int32_t result = 0;
    for (std::int32_t depth = 1; depth <= maxDepth; ++depth) {
        depthReached = depth;
        const std::int64_t leavesBefore = leafCount;
        const std::int64_t nodesBefore = nodeCount;
        const std::uint64_t changesBefore = tableChanges_;
        const std::int32_t value = search(depth, kRootAlpha, kRootBeta);
        // An iteration that the stop reached, even at its very end, is dropped whole.
        if (state().load() == State::Stopped)
            break;
        result = bestMove;
        completedValue_ = value;
        if (observer)
            observer({depth, bestMove, value, lastValue, leafCount, nodeCount,
                      millisecondsSince(start)});
        if (depth == maxDepth)
            break; // before the increment, which could pass the largest depth there is
        if (depth <= board->freeCount())
            continue;
        // Deeper than the lines left, no path runs out of depth: every node's remaining depth
        // is more than its free lines, so each test of the depth in the search comes out
        // alike at depth + 1, and the table's answers do too. If this iteration also left the
        // table as it found it, the next one meets the same table and repeats this one move for
        // move, and so on to maxDepth: its root tries first the best move of this iteration,
        // which is the one this iteration tried first, both solving the position. Helpers storing
        // meanwhile would break that; they would only solve the position again, so from here on
        // this thread searches alone.
        if (helpers) {
            helpers->finish(leafCount, nodeCount);
            helpers = nullptr;
            sharing_ = nullptr;
            continue;
        }
        if (!observer && tableChanges_ == changesBefore &&
            countRepeats(depth, maxDepth, leafCount - leavesBefore, nodeCount - nodesBefore))
            break;
    }
    return result;
}

// The iterations after depth, each with the given leaves and nodes, counted as if run: false,
// counting nothing, when the counters would not hold them, and then they are run.
bool Searcher::countRepeats(std::int32_t depth, std::int32_t maxDepth, std::int64_t leaves,
                            std::int64_t nodes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t repeats = std::int64_t(maxDepth) - depth;
    if ((leaves > 0 && repeats > (kMax - leafCount) / leaves) ||
        (nodes > 0 && repeats > (kMax - nodeCount) / nodes))
        return false;
    leafCount += repeats * leaves;
    nodeCount += repeats * nodes;
    depthReached = maxDepth;
    return true;
}

void Searcher::clearStop() {
    std::lock_guard lock(timers_.mutex);
    if (!timers_.halted)
        timers_.state.store(State::Idle);
}

void Searcher::stop() {
    state().store(State::Stopped);
    stopHelpers();
}

void Searcher::halt() {
    std::lock_guard lock(timers_.mutex);
    timers_.halted = true;
    timers_.state.store(State::Stopped);
    stopHelpers();
}

// A stop of this searcher holds for its helpers at once, also while this thread waits for
// them (runTask()).
void Searcher::stopHelpers() {
    if (helpers_)
        helpers_->stopAll();
}

void Searcher::runTask(std::int32_t timeMs, std::int32_t threads,
                       const std::function<void(Searcher&)>& work) {
    const Clock::time_point start = Clock::now();
    // However the task ends, its timer is retired before it returns.
    struct Retire {
        Searcher& searcher;
        ~Retire() { searcher.retireTimer(); }
    } retire{*this};
    armTimer(std::max(timeMs, 0), start);
    if (helpers_ && threads > 1)
        helpers_->runTask(*this, threads - 1, work);
    else
        work(*this);
}

// The limit makes the idle state Searching, or at once Stopped when it is no time at all; a stop
// found there is one or a halt that came first, and it stays. The timer is counted before it
// starts, so that whoever sees the search under way also sees the timer.
void Searcher::armTimer(std::int32_t timeMs, Clock::time_point start) {
    std::lock_guard lock(timers_.mutex);
    State current = timers_.state.load();
    const State armed = timeMs == 0 ? State::Stopped : State::Searching;
    do {
        if (current == State::Stopped)
            return;
    } while (!timers_.state.compare_exchange_weak(current, armed));
    if (timeMs == 0)
        return;
    timers_.retired = false;
    timers_.timerCount.fetch_add(1);
    try {
        timerThread_ =
            std::thread(&Searcher::runTimer, this, start + std::chrono::milliseconds(timeMs));
    } catch (...) {
        timers_.timerCount.fetch_sub(1);
        timers_.state.store(State::Stopped); // no timer, no time: never search without a limit
        throw;
    }
}

// Sleeps until the deadline and then stops the search, unless its think() retires it first.
void Searcher::runTimer(Clock::time_point deadline) {
    std::unique_lock lock(timers_.mutex);
    if (!timers_.wake.wait_until(lock, deadline, [&] { return timers_.retired; })) {
        timers_.state.store(State::Stopped);
        stopHelpers();
    }
}

// Wakes the timer, which has nothing left to do but return, joins it and puts the idle state
// back: a stop made from here on is one for the next think().
void Searcher::retireTimer() {
    if (timerThread_.joinable()) {
        {
            std::lock_guard lock(timers_.mutex);
            timers_.retired = true;
        }
        timers_.wake.notify_all();
        timerThread_.join();
        timers_.timerCount.fetch_sub(1);
    }
    clearStop();
}

} // namespace lattix
