#pragma once

#include <chrono>
#include <cstdint>

namespace lattix {

// Whole milliseconds from start until now, on the clock by which every search keeps its time.
inline std::int32_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count());
}

} // namespace lattix
