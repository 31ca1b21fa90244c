#pragma once

#include <exception>

namespace lattix {

// The texts that a refused operation carries. The game never shows them; tests compare them.
inline constexpr const char* kInvalidMove = "Invalid move";
inline constexpr const char* kUndoLimitExceeded = "Undo Limit Exceeded";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kLineSharedTwice =
    "A line got shared more than once::you are a bad coder";

// A refused board or search operation. It is raised before anything changes, so the
// operation that raised it has left everything as it was.
class Failure : public std::exception {
  public:
    explicit Failure(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

  private:
    const char* message_;
};

} // namespace lattix
