#pragma once

#include <cstdint>

namespace lattix {

// Why the game did not carry out a command of the user, so that the window can say so beside
// the field or the board that the input came from.
enum class Refusal {
    none,      // carried out
    thinking,  // the computer is thinking: the command only stopped its search, or nothing
    noLine,    // the move text names no line of the board
    drawnLine, // the move text names a line that is drawn already
    badSize,   // a size outside 2 to 26, or no number
    badDepth,  // a depth that is no number of at least 1
    badTime,   // a time in milliseconds likewise
};

// Whether the computer may search with the depth and time fields' values: a field that holds no
// number reads as 0, and a search with nothing to spend would choose no line.
constexpr Refusal searchLimitsRefusal(std::int32_t depth, std::int32_t timeMs) {
    if (depth < 1)
        return Refusal::badDepth;
    if (timeMs < 1)
        return Refusal::badTime;
    return Refusal::none;
}

} // namespace lattix
