#include <cassert>

#include "ai/ordering.h"
#include "ai/searcher.h"

namespace lattix {

Searcher::Searcher() : moveStack(kMoveStackSize), timers_(std::make_shared<Timers>()) {}

std::int32_t Searcher::evaluate() const {
    assert(aiPlayer == 0 || aiPlayer == 1);
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    const std::int32_t v =
        (board->score(aiPlayer) - board->score(other)) * 100 + board->chainCount();
    return board->current() == aiPlayer ? v : -v;
}

std::int32_t Searcher::search(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    Board& position = *board;

    // Step 1. Leaves: the depth is used up, the board is full, or the search was stopped.
    if (depth == 0 || position.freeCount() == 0 || budget().load(std::memory_order_relaxed) == 0) {
        ++leafCount;
        return evaluate();
    }

    // Step 2. This node's moves, in search order, in its own slice of the move stack. The
    // limit is the room left, so a path that would overrun the stack raises instead.
    const std::int32_t mover = position.current();
    const std::int32_t n = position.freeCount();
    const std::int32_t base = moveTop;
    orderedMoves(position, moveStack.data() + base, kMoveStackSize - base);
    moveTop = base + n;

    // Step 3. Try each move; a capture keeps the move, so the same player goes on at the same
    // depth and window, and the value is not negated.
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t move = moveStack[base + k];
        ++nodeCount;
        position.play(move);
        try {
            lastValue = position.current() == mover ? search(depth, alpha, beta)
                                                    : -search(depth - 1, -beta, -alpha);
        } catch (...) {
            position.undo();
            moveTop = base;
            throw;
        }
        position.undo();

        // Step 4. Fail-hard bounds: a cut-off returns beta itself.
        const std::int32_t v = lastValue;
        if (v >= beta) {
            moveTop = base;
            return beta;
        }
        if (v > alpha) {
            alpha = v;
            if (base == 0)
                bestMove = move;
        }
    }
    moveTop = base;
    return alpha;
}

} // namespace lattix
