#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lattix {

// Carries work from other threads to the window's thread. A caller on another thread hands
// over a task, the window's thread is woken to run it between its events, and the caller waits
// until it has run. After shutDown() every task is refused and every waiting caller released,
// so a thread that is about to be joined never waits on a window that has gone.
//
// The hand-off is a plain mutex and condition variable; the window system only delivers the
// wake-up, so the waits stay visible to thread checkers.
class UiThreadCalls {
  public:
    // Constructed on the window's thread. wake is called on the caller's thread and must make
    // the window's thread call runPending() soon.
    explicit UiThreadCalls(std::function<void()> wake);
    UiThreadCalls(const UiThreadCalls&) = delete;
    UiThreadCalls& operator=(const UiThreadCalls&) = delete;

    // Runs task on the window's thread and returns true once it has run; called there, it runs
    // at once. Returns false, without running it, once shut down.
    bool run(const std::function<void()>& task);

    // On the window's thread: runs the tasks handed over so far.
    void runPending();

    // Refuses every later task and releases the callers still waiting. Idempotent.
    void shutDown();
    bool isShutDown() const { return shutDown_.load(); }

  private:
    struct Request {
        const std::function<void()>* task;
        bool running = false;
        bool done = false;
    };

    const std::thread::id uiThread_;
    const std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Request*> pending_;
    std::atomic<bool> shutDown_{false}; // written under mutex_, read anywhere
};

} // namespace lattix
