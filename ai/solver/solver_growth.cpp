/*
 * Holds the threads sharing a table at a barrier, all counts guarded by one mutex, until the table
 * has grown.
 */
#include "ai/solver/solver_growth.h"

#include "ai/solver/solver_table.h"

namespace lattix {

void SolverGrowth::join() {
    const std::lock_guard lock(mutex_);
    ++users_;
}

void SolverGrowth::leave() {
    const std::lock_guard lock(mutex_);
    --users_;
    if (waiting_ > 0 && waiting_ == users_)
        growWithLock();
}

void SolverGrowth::pause() {
    std::unique_lock lock(mutex_);
    if (!table_.full())
        return; // another thread saw it first and has grown it
    if (++waiting_ == users_) {
        growWithLock();
        return;
    }
    // Waits for the round to change, so a spurious wake-up lets nobody through and a later round's
    // waiting_ cannot confuse it.
    const std::uint64_t round = round_;
    grown_.wait(lock, [&] { return round_ != round; });
}

void SolverGrowth::growWithLock() {
    table_.grow();
    waiting_ = 0;
    ++round_;
    grown_.notify_all();
}

} // namespace lattix
