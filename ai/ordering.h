#pragma once

#include <cstdint>

#include "board/board.h"

namespace lattix {

// Ordering key of a line: lower keys are searched earlier. Relative to the line's base:
//   0 completes two quads, 1 completes one, 2 touches only empty quads,
//   3 gives nothing away, 4 leaves two quads with three sides, 5 leaves one, 100 drawn.
std::int32_t orderScore(const Line& line);

// Writes the board's undrawn lines into out[0 .. freeCount) in search order: ascending key,
// with the tie order of the ordering quicksort (tools/reference/). Raises "Out of memory", writing
// nothing, when limit is below freeCount. Sorts in out itself (MoveOrder); leaves the position,
// the order of its free lines included, alone.
void orderedMoves(Board& board, std::int32_t* out, std::int32_t limit);

} // namespace lattix
