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

} // namespace lattix
