#pragma once

#include <stdexcept>
#include <string>

#include "board/board.h"

namespace lattix::fuzz {

// A property that the code under fuzzing must keep and did not. Uncaught, it ends the fuzzer
// with an abort, so libFuzzer keeps the input; the replay test reports it as a failure.
class BrokenProperty : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw BrokenProperty(what);
}

// Takes a plain text so that a check in a loop costs no allocation while it holds.
inline void require(bool holds, const char* what) {
    if (!holds)
        fail(what);
}

// Raises BrokenProperty unless the board passes its own consistency check.
inline void requireConsistent(const Board& board) {
    if (const char* fault = board.inconsistency())
        fail(std::string("inconsistent board: ") + fault);
}

} // namespace lattix::fuzz
