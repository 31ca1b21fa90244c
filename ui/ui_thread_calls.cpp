#include "ui/ui_thread_calls.h"

#include <algorithm>

namespace lattix {

UiThreadCalls::UiThreadCalls(std::function<void()> wake)
    : uiThread_(std::this_thread::get_id()), wake_(std::move(wake)) {}

bool UiThreadCalls::run(const std::function<void()>& task) {
    if (std::this_thread::get_id() == uiThread_) {
        // Waiting here for the window's own thread would never end.
        if (shutDown_)
            return false;
        task();
        return true;
    }

    Request request{&task};
    std::unique_lock lock(mutex_);
    if (shutDown_)
        return false;
    pending_.push_back(&request);
    lock.unlock();
    wake_();
    lock.lock();
    // A request that the window's thread has started is waited for even after a shut-down,
    // since that thread still refers to it.
    finished_.wait(lock, [&] { return request.done || (shutDown_ && !request.running); });
    if (!request.done)
        pending_.erase(std::remove(pending_.begin(), pending_.end(), &request), pending_.end());
    return request.done;
}

void UiThreadCalls::runPending() {
    std::unique_lock lock(mutex_);
    while (!pending_.empty() && !shutDown_) {
        Request* const request = pending_.front();
        pending_.pop_front();
        request->running = true;
        lock.unlock();
        try {
            (*request->task)();
        } catch (...) {
            // A failed control operation must not leave its caller waiting for ever.
        }
        lock.lock();
        request->running = false;
        request->done = true;
        finished_.notify_all();
    }
}

void UiThreadCalls::shutDown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    pending_.clear();
    finished_.notify_all();
}

} // namespace lattix
