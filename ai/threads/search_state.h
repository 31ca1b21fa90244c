#pragma once

#include <atomic>
#include <cstdint>

namespace lattix {

// What a search thread may do now, one thing a state; the last two stop it. Every node of a
// search loads its thread's state once, so a stop needs no lock.
enum class SearchState : std::uint8_t {
    Idle,      // no task runs: a search called by itself goes on
    Searching, // a task runs within its time limit, or a helper searches a shared move
    Stopped,   // a stop, a halt or the time limit: the search unwinds, its iteration dropped
    // The main thread's, while it searches a shared move whose result another thread has given
    // first: that move's search unwinds, and the main thread takes up its state again.
    Abandoned,
};

constexpr bool stops(SearchState state) {
    return state >= SearchState::Stopped;
}

using StopFlag = std::atomic<SearchState>;

// A stop state on a cache line of its own: its thread loads it at every node, so a write to
// anything beside it would cost that thread a miss at every node (docs/engine.md, "Threads").
struct alignas(64) StopLine {
    StopFlag state;
};

} // namespace lattix
