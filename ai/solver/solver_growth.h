#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lattix {

class SolverTable;

// Grows a solver table that is full (SolverTable::full()) at a point where none of the threads of
// a solve uses it: each thread that sees it full waits here, and the last of those that use the
// table to come, or to leave, grows it and lets the others on. Every thread of a solve looks at
// the table every so many nodes, so none waits for long; nothing is allocated.
class SolverGrowth {
  public:
    explicit SolverGrowth(SolverTable& table) : table_(table) {}

    // A thread starts, or ends, using the table.
    void join();
    void leave();
    // Called by a thread that saw the table full: returns once it has grown.
    void pause();

  private:
    void growWithLock();

    SolverTable& table_;
    std::mutex mutex_;
    std::condition_variable grown_;
    std::int32_t users_ = 0;
    std::int32_t waiting_ = 0;
    std::uint64_t round_ = 0;
};

} // namespace lattix
