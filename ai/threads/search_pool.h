#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/threads/search_state.h"
#include "board/board.h"

namespace lattix {

// The threads that every search of an engine runs on: the calling thread and helperCount()
// helpers, started once and parked between tasks, the time limit of the task that runs, and
// each thread's stop state. The pool searches nothing itself: a task is a function that it runs
// on each thread with that thread's board and state, and the searches (the design's search, the
// exact solver) keep what they need of their own for each thread.
//
// Stops: stop(), halt() and the time limit make the calling thread's state Stopped and every
// helper's too. While no task runs the calling thread's state is Idle. A task arms its time
// limit only over a state that is not Stopped, so a stop that comes after one task returned and
// before the next arms its limit is kept, and that task then searches nothing. Each task has a
// timer thread of its own, woken and joined before the task returns: no timer outlives its
// task, so none can stop or extend a later one.
class SearchPool {
  public:
    // One thread of a task: index 0 is the calling thread.
    struct Thread {
        std::int32_t index = 0;
        Board* board = nullptr; // the task's board, or this helper's copy of its position
        StopFlag* state = nullptr;
    };

    // Starts a thread that runs body, as std::thread does: throws std::system_error when the
    // system gives no thread (a process limit). Tests pass one that fails.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    // threads ≥ 1: the calling thread and threads − 1 helpers, started by start(); each helper
    // and each task's timer is started with startThread, or with std::thread if none is given.
    explicit SearchPool(std::int32_t threads, ThreadStarter startThread = {});
    ~SearchPool(); // stops and joins every helper
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // The threads that tasks run on: those asked for until start(), then those it started.
    std::int32_t threadCount() const { return runningHelpers_ + 1; }
    // The threads asked for.
    std::int32_t wantedCount() const { return std::int32_t(helpers_.size()) + 1; }

    // Starts the helpers, once, before the first task: after the searches that run on them have
    // taken their memory, so that a lack of memory is told as such and not as a thread that
    // could not start. A helper that the system does not give is left out, and those after it
    // with it, and where the system then has fewer than kSpareThreads threads more to give,
    // helpers are let go again to leave them for the threads that others need: the pool then runs
    // on the threads it has, the calling thread at least.
    void start();
    static constexpr std::int32_t kSpareThreads = 4;

    using Work = std::function<void(Thread&)>;
    // Runs work on the calling thread with board and on up to count − 1 helpers, each with a
    // copy of board's position, under one time limit of timeMs for all (a negative one is no
    // time at all); returns once every one has returned, with the state idle again. Each helper
    // first copies the position and runs prepare, if given, on its own thread, so that what it
    // allocates is its own; work begins on any thread only once every helper has. A helper's
    // state is Searching meanwhile, or Stopped if the calling thread's is; the time limit and a
    // stop end every search. The first error of any thread is thrown once all have returned,
    // and stops the others. Only on one thread at a time.
    void runTask(Board& board, std::int32_t timeMs, std::int32_t count, const Work& work,
                 const Work& prepare = {});

    // From any thread: every thread's search unwinds at once. Made while no task runs, the stop
    // is kept for the next task, which then searches nothing.
    void stop();
    // Forgets a stop that no task has seen. Only while no task runs.
    void clearStop();
    // From any thread: stops the running task and makes every later one return at once. For
    // shutting down while a search may be running.
    void halt();

    // The calling thread's state, and a helper's (index ≥ 1) for the searches that keep one
    // worker for each thread.
    StopFlag& state() { return timers_.stop.state; }
    const StopFlag& state() const { return timers_.stop.state; }
    StopFlag& stateOf(std::int32_t index) {
        return index == 0 ? state() : helpers_[std::size_t(index - 1)]->stop.state;
    }
    // Timer threads started and not yet joined: 1 while a task with a time limit runs. A timer
    // that cannot be started leaves its task no time: the task searches nothing.
    std::int32_t timerCount() const { return timers_.timerCount.load(); }

  private:
    using Clock = std::chrono::steady_clock;

    struct Helper {
        std::int32_t index = 0;
        std::unique_ptr<Board> board;
        StopLine stop{SearchState::Stopped};
        std::uint64_t taskRound = 0; // the last task it took part in
        std::thread thread;
    };

    // What the timer thread shares with the task. The mutex orders arming, expiry, retiring
    // and halting; the searches only load the state.
    struct Timers {
        StopLine stop{SearchState::Idle};
        std::atomic<std::int32_t> timerCount{0};
        std::mutex mutex;
        std::condition_variable wake;
        bool halted = false;
        bool retired = false; // the running task has returned: its timer stores nothing
    };

    void run(Helper& helper);
    bool hasTask(const Helper& helper) const; // with mutex_ held
    void runTaskHere(Helper& helper, std::unique_lock<std::mutex>& lock);
    void finishTask();
    void taskFailed(); // with mutex_ held
    void stopAll();    // with mutex_ held
    static void copyPosition(Helper& helper, const Board& board);
    void shutDown();
    std::thread startThread(std::function<void()> body) const;
    std::int32_t spareThreads() const;

    void armTimer(std::int32_t timeMs, Clock::time_point start);
    void runTimer(Clock::time_point deadline);
    void retireTimer();
    void stopHelpers();

    Timers timers_;
    std::thread timerThread_; // the running task's timer, if armed

    std::mutex mutex_;
    std::condition_variable wake_; // a task or the end
    std::condition_variable idle_; // a helper has finished its part
    bool quit_ = false;
    bool started_ = false;
    ThreadStarter startThread_;
    // Every helper asked for; only the first runningHelpers_ have a thread and take tasks, the
    // others stay Stopped. Set by start() under mutex_.
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::int32_t runningHelpers_ = 0;

    // The task that runs, numbered from 1, its board, the helpers on it, those not done yet
    // and the first error.
    const Work* task_ = nullptr;
    const Work* prepare_ = nullptr;
    const Board* taskBoard_ = nullptr;
    std::uint64_t taskRound_ = 0;
    std::int32_t taskHelpers_ = 0;
    std::int32_t taskPending_ = 0;   // helpers whose part has not returned
    std::int32_t taskPreparing_ = 0; // helpers that have not copied and prepared yet
    std::exception_ptr taskError_;
};

} // namespace lattix
