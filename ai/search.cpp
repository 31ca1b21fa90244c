#include <cassert>

#include "ai/move_order.h"
#include "ai/searcher.h"
#include "board/failure.h"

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

    // Step 2. This node's moves, in search order, in its own slice of the move stack. A path
    // that would overrun the stack raises instead.
    const std::int32_t mover = position.current();
    const std::int32_t n = position.freeCount();
    const std::int32_t base = moveTop;
    if (kMoveStackSize - base < n)
        throw Failure(kOutOfMemory);
    MoveOrder order(position, moveStack.data() + base);
    moveTop = base + n;

    // The value of the board for mover without the chains counter. A reply that is a leaf
    // changes only that counter and, after a capture, the lead.
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    const std::int32_t sign = mover == aiPlayer ? 1 : -1;
    const std::int32_t lead = sign * (position.score(aiPlayer) - position.score(other)) * 100;

    // Step 3. Try each move; a capture keeps the move, so the same player goes on at the same
    // depth and window, and the value is not negated.
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t entry = order.next();
        const std::int32_t move = MoveOrder::line(entry);
        const bool capture = MoveOrder::category(entry) < 2;
        ++nodeCount;
        if (n == 1 || (depth == 1 && !capture)) {
            // The reply is a leaf, at depth 0 or on the full board: its value is that of the
            // board after the move, which is worked out without playing it.
            std::int32_t a = 0;
            std::int32_t b = 0;
            position.neighbourSides(move, a, b);
            const std::int32_t chains =
                position.chainCount() + (a == 1) + (b == 1) - (a == 2) - (b == 2);
            const std::int32_t won = (a == 3) + (b == 3);
            ++leafCount;
            lastValue = lead + sign * chains + 100 * won;
        } else {
            position.playFree(move);
            try {
                lastValue = position.current() == mover ? search(depth, alpha, beta)
                                                        : -search(depth - 1, -beta, -alpha);
            } catch (...) {
                position.undoLast();
                moveTop = base;
                throw;
            }
            position.undoLast();
        }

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
