#include "ai/threads/search_pool.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <utility>

namespace lattix {

SearchPool::SearchPool(std::int32_t threads, ThreadStarter startThread)
    : startThread_(std::move(startThread)) {
    for (std::int32_t k = 1; k < threads; ++k) {
        auto helper = std::make_unique<Helper>();
        helper->index = k;
        helpers_.push_back(std::move(helper));
    }
    runningHelpers_ = std::int32_t(helpers_.size());
}

// Up to kSpareThreads threads that the system gives beside those running: all started, each
// waiting until the last has been tried, then joined.
std::int32_t SearchPool::spareThreads() const {
    std::mutex held;
    std::vector<std::thread> spare;
    {
        std::lock_guard hold(held);
        for (std::int32_t k = 0; k < kSpareThreads; ++k) {
            try {
                spare.push_back(startThread([&held] { std::lock_guard wait(held); }));
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    for (std::thread& thread : spare)
        thread.join();
    return std::int32_t(spare.size());
}

std::thread SearchPool::startThread(std::function<void()> body) const {
    return startThread_ ? startThread_(std::move(body)) : std::thread(std::move(body));
}

// A process limit or a container's is no fault of the search: it runs on fewer threads. The
// helpers are numbered from 1 without a gap, so a task's helpers are always the first ones.
// Once the helpers are started, kSpareThreads more must still be there: a task's timer, the
// caller's own threads (the turn's, the exact endgame's solver, the window's), since without its
// timer a task gets no time. Where they are not, as many helpers are let go again.
void SearchPool::start() {
    if (started_)
        return;
    started_ = true;
    std::int32_t running = 0;
    for (const std::unique_ptr<Helper>& helper : helpers_) {
        try {
            helper->thread = startThread([this, &one = *helper] { run(one); });
        } catch (const std::system_error&) {
            break;
        }
        ++running;
    }
    if (helpers_.empty())
        return;
    const std::int32_t spare = running == std::int32_t(helpers_.size()) ? spareThreads() : 0;
    if (spare == kSpareThreads)
        return;
    const std::int32_t keep = std::max(running - (kSpareThreads - spare), 0);
    {
        std::lock_guard lock(mutex_);
        runningHelpers_ = keep;
    }
    wake_.notify_all();
    for (std::int32_t k = keep; k < running; ++k)
        helpers_[std::size_t(k)]->thread.join();
}

SearchPool::~SearchPool() {
    retireTimer(); // none runs unless a task is being torn down with its thread
    shutDown();
}

void SearchPool::shutDown() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        stopAll();
    }
    wake_.notify_all();
    for (const std::unique_ptr<Helper>& helper : helpers_)
        if (helper->thread.joinable())
            helper->thread.join();
}

void SearchPool::stopAll() {
    for (const std::unique_ptr<Helper>& helper : helpers_)
        helper->stop.state.store(SearchState::Stopped);
}

// The helper's board is made to play the same moves as board, from the moves both have in
// common: usually the game has only gone on a few lines since the last task. A new board is
// needed only when a game of another size has begun.
void SearchPool::copyPosition(Helper& helper, const Board& board) {
    if (!helper.board || helper.board->size() != board.size() ||
        helper.board->playerCount() != board.playerCount())
        helper.board = std::make_unique<Board>(board.size(), board.playerCount());
    Board& own = *helper.board;
    const auto wanted = board.history();
    std::int32_t common = 0;
    const auto have = own.history();
    while (common < std::int32_t(have.size()) && common < std::int32_t(wanted.size()) &&
           have[common] == wanted[common])
        ++common;
    while (own.historyCount() > common)
        own.undo();
    for (std::size_t k = std::size_t(common); k < wanted.size(); ++k)
        own.play(wanted[k]);
}

void SearchPool::runTask(Board& board, std::int32_t timeMs, std::int32_t count, const Work& work,
                         const Work& prepare) {
    const Clock::time_point start = Clock::now();
    // However the task ends, its timer is retired before it returns.
    struct Retire {
        SearchPool& pool;
        ~Retire() { pool.retireTimer(); }
    } retire{*this};
    armTimer(std::max(timeMs, 0), start);
    Thread main{0, &board, &state()};
    const std::int32_t helpers = std::clamp(count - 1, 0, runningHelpers_);
    assert(started_ || helpers == 0);
    if (helpers == 0) {
        work(main);
        return;
    }
    {
        std::unique_lock lock(mutex_);
        assert(task_ == nullptr);
        const SearchState begin =
            stops(state().load()) ? SearchState::Stopped : SearchState::Searching;
        for (std::int32_t k = 0; k < helpers; ++k)
            helpers_[std::size_t(k)]->stop.state.store(begin);
        task_ = &work;
        prepare_ = prepare ? &prepare : nullptr;
        taskBoard_ = &board;
        taskHelpers_ = helpers;
        taskPending_ = taskPreparing_ = helpers;
        taskError_ = nullptr;
        ++taskRound_;
        wake_.notify_all();
        // The helpers read board while they copy it: it stays as it is until they are done.
        idle_.wait(lock, [&] { return taskPreparing_ == 0; });
        taskBoard_ = nullptr;
    }
    try {
        work(main);
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!taskError_)
            taskError_ = std::current_exception();
        stopAll();
    }
    finishTask();
}

// Waits for every helper's part to return, and throws the first error of any.
void SearchPool::finishTask() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return taskPending_ == 0; });
    task_ = prepare_ = nullptr;
    taskHelpers_ = 0;
    if (const std::exception_ptr error = std::exchange(taskError_, nullptr))
        std::rethrow_exception(error);
}

// A helper's part failed: the calling thread and the other helpers stop too. With mutex_ held.
void SearchPool::taskFailed() {
    if (!taskError_)
        taskError_ = std::current_exception();
    state().store(SearchState::Stopped);
    stopAll();
}

// Whether the helper has a part in a task it has not taken up yet. With mutex_ held.
bool SearchPool::hasTask(const Helper& helper) const {
    return task_ != nullptr && helper.taskRound != taskRound_ && helper.index <= taskHelpers_;
}

// The helper's part in the task, with lock held on entry and on return: its copy of the position
// and its preparing, then, once every helper is prepared, its work. A part that fails stops the
// calling thread and the other helpers too.
void SearchPool::runTaskHere(Helper& helper, std::unique_lock<std::mutex>& lock) {
    helper.taskRound = taskRound_;
    const Work& work = *task_;
    const Work* const prepare = prepare_;
    const Board& board = *taskBoard_;
    lock.unlock();
    // A task stopped before this helper took it up, by its time limit or a stop, is one that
    // it has no part in: the calling thread waits for no copy and no preparing.
    bool prepared = !stops(helper.stop.state.load());
    try {
        if (prepared) {
            copyPosition(helper, board);
            Thread thread{helper.index, helper.board.get(), &helper.stop.state};
            if (prepare)
                (*prepare)(thread);
        }
    } catch (...) {
        lock.lock();
        taskFailed();
        lock.unlock();
        prepared = false;
    }
    lock.lock();
    if (--taskPreparing_ == 0)
        idle_.notify_all();
    idle_.wait(lock, [&] { return taskPreparing_ == 0; });
    lock.unlock();
    if (prepared) {
        try {
            Thread thread{helper.index, helper.board.get(), &helper.stop.state};
            work(thread);
        } catch (...) {
            lock.lock();
            taskFailed();
            lock.unlock();
        }
    }
    lock.lock();
    helper.stop.state.store(SearchState::Stopped);
    --taskPending_;
    idle_.notify_all();
}

void SearchPool::run(Helper& helper) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock,
                   [&] { return quit_ || helper.index > runningHelpers_ || hasTask(helper); });
        if (quit_ || helper.index > runningHelpers_)
            return;
        runTaskHere(helper, lock);
    }
}

void SearchPool::clearStop() {
    std::lock_guard lock(timers_.mutex);
    if (!timers_.halted)
        timers_.stop.state.store(SearchState::Idle);
}

void SearchPool::stop() {
    state().store(SearchState::Stopped);
    stopHelpers();
}

void SearchPool::halt() {
    std::lock_guard lock(timers_.mutex);
    timers_.halted = true;
    timers_.stop.state.store(SearchState::Stopped);
    stopHelpers();
}

// A stop of the calling thread holds for the helpers at once, also while it waits for them.
void SearchPool::stopHelpers() {
    std::lock_guard lock(mutex_);
    stopAll();
}

// The limit makes the idle state Searching, or at once Stopped when it is no time at all; a stop
// found there is one or a halt that came first, and it stays. The timer is counted before it
// starts, so that whoever sees the search under way also sees the timer.
void SearchPool::armTimer(std::int32_t timeMs, Clock::time_point start) {
    std::lock_guard lock(timers_.mutex);
    SearchState current = timers_.stop.state.load();
    const SearchState armed = timeMs == 0 ? SearchState::Stopped : SearchState::Searching;
    do {
        if (current == SearchState::Stopped)
            return;
    } while (!timers_.stop.state.compare_exchange_weak(current, armed));
    if (timeMs == 0)
        return;
    timers_.retired = false;
    timers_.timerCount.fetch_add(1);
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeMs);
    try {
        timerThread_ = startThread([this, deadline] { runTimer(deadline); });
    } catch (const std::system_error&) {
        timers_.timerCount.fetch_sub(1);
        timers_.stop.state.store(SearchState::Stopped); // no timer, no time: never search unbounded
    }
}

// Sleeps until the deadline and then stops the task, unless the task retires it first.
void SearchPool::runTimer(Clock::time_point deadline) {
    std::unique_lock lock(timers_.mutex);
    if (!timers_.wake.wait_until(lock, deadline, [&] { return timers_.retired; })) {
        timers_.stop.state.store(SearchState::Stopped);
        stopHelpers();
    }
}

// Wakes the timer, which has nothing left to do but return, joins it and puts the idle state
// back: a stop made from here on is one for the next task.
void SearchPool::retireTimer() {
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
