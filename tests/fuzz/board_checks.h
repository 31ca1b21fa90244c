#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"

namespace lattix::fuzz {

// Everything that play and undo change, to tell whether a refused operation left the board alone.
struct BoardSnapshot {
    explicit BoardSnapshot(const Board& board);
    bool operator==(const BoardSnapshot&) const = default;

    std::int32_t size;
    std::vector<std::int8_t> lineOwners;
    std::vector<std::int8_t> quadOwners;
    std::vector<std::int32_t> history;
    std::vector<std::int32_t> freeOrder; // indices of the free lines, in their list order
    std::vector<std::int32_t> scores;
    std::int32_t current;
    std::int32_t chains;
};

// Raises BrokenProperty unless the board passes its own consistency check.
void checkInvariants(const Board& board);

} // namespace lattix::fuzz
