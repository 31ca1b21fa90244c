// What the search tests share (the engine cross-check, the parallel search, the table): a
// position played from its drawn lines on either engine's board, and the part of a completed
// iteration that every way of searching must agree on.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "ai/search/searcher.h"
#include "board/board.h"

namespace lattix::trial {

// One completed iteration: the best move, the root value and the last value. The node counts
// are left out: the table and the helper threads change them and nothing else.
struct IterationResult {
    std::int32_t bestMove;
    std::int32_t value;
    std::int32_t lastValue;
    bool operator==(const IterationResult&) const = default;
};

inline void PrintTo(const IterationResult& r, std::ostream* os) {
    *os << "best=" << r.bestMove << " value=" << r.value << " last=" << r.lastValue;
}

inline IterationResult resultOf(const Iteration& it) {
    return {it.bestMove, it.value, it.lastValue};
}

// Draws the lines on the board, in order; the board is either engine's.
template <class AnyBoard> void playLines(AnyBoard& board, const std::vector<std::int32_t>& lines) {
    for (std::int32_t line : lines)
        board.play(line);
}

struct Thought {
    std::vector<IterationResult> iterations; // as think() reported them, shallowest first
    std::int32_t move = 0;                   // what think() returned
};

// think() on the board for the side to move, on a searcher that may have searched before.
inline Thought thinkOn(Searcher& searcher, Board& board, std::int32_t depth,
                       std::int32_t milliseconds) {
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    Thought thought;
    thought.move = searcher.think(depth, milliseconds, [&](const Iteration& it) {
        thought.iterations.push_back(resultOf(it));
    });
    return thought;
}

} // namespace lattix::trial
