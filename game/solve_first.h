#pragma once

#include <cstdint>

#include "ai/engine.h"
#include "board/board.h"

namespace lattix {

// The share of timeMs that the hint and the review give a search to the end of the game.
inline std::int32_t solveShare(std::int32_t timeMs) {
    return timeMs - timeMs / 4;
}

// The best moves for the side to move, searched deep enough for every line left (each leaf is
// then the end of the game) within the first three quarters of timeMs: what the hint takes as
// exact when their value is known (MoveValues::bestKnown()), the rest of the time going to the
// computer's own search.
inline MoveValues solveFirst(Engine& engine, Board& board, std::int32_t timeMs) {
    return engine.valueBestMoves(board, solveShare(timeMs), -1);
}

} // namespace lattix
