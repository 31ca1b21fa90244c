#pragma once

#include <cstdint>

namespace lattix {

// A move of a node that the threads share, searched: its value with the alpha it was searched
// with (beta is the node's), and the settled depth of that value (ai/search/search_rules.h).
struct SharedMove {
    std::int32_t alpha = 0;
    std::int32_t value = 0;
    std::int32_t settled = 0;
};

// The alpha that a shared move is searched with, and whether it lies one below the value of a
// move after it in order, as it may at the root: then the move is most often just as good.
struct SharedAlpha {
    std::int32_t alpha = 0;
    bool belowLater = false;
};

} // namespace lattix
