#include <algorithm>
#include <cassert>

#include "ai/move_order.h"
#include "ai/search_rules.h"
#include "ai/searcher.h"
#include "board/failure.h"

namespace lattix {

namespace {

// Positions below the root with this many undrawn lines or fewer are searched packed.
// Without the table that is always cheaper; with it, only for the last few lines, where
// looking positions up saves less than it costs (measured on the solve of the 4 × 4 opening).
constexpr std::int32_t kPackedWithoutTable = PackedLines::kMaxLines;
constexpr std::int32_t kPackedWithTable = 4;

// A node at depth 1 with no quad to capture is searched again rather than looked up: its
// replies are leaves worked out in place, cheaper than a trip to the table's memory. With
// quads to capture, every order of the captures would be searched at that same depth.
bool worthLookingUp(std::int32_t depth, std::int32_t openQuads) {
    return depth >= 2 || openQuads > 0;
}

} // namespace

std::int32_t Searcher::evaluate() const {
    assert(aiPlayer == 0 || aiPlayer == 1);
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    const std::int32_t v =
        (board->score(aiPlayer) - board->score(other)) * 100 + board->chainCount();
    return board->current() == aiPlayer ? v : -v;
}

void Searcher::setUpSearch() {
    packedLimit_ = packedSearch && board->playerCount() == 2
                       ? (useTable ? kPackedWithTable : kPackedWithoutTable)
                       : 0;
}

std::int32_t Searcher::search(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    setUpSearch();
    return useTable ? searchNode<true>(depth, alpha, beta) : searchNode<false>(depth, alpha, beta);
}

// The values below a position depend on the drawn lines, the side to move and the
// computer's side (the chains counter counts for it); the board size keeps games of
// different sizes apart.
std::uint64_t Searcher::tableKey(std::uint64_t linesKey, std::int32_t size,
                                 std::int32_t mover) const {
    const std::uint64_t salt =
        std::uint64_t(size) << 2 | std::uint64_t(aiPlayer & 1) << 1 | std::uint64_t(mover & 1);
    return linesKey ^ (salt + 1) * 0x9E3779B97F4A7C15u;
}

// The best value for the side to move (sign 1 for the computer's side, −1 for the other)
// among the leaves that follow the free lines that close nothing, each counted as tried. It
// stops at the first that reaches beta, or that no other can better.
std::int32_t Searcher::bestQuietLeaf(const Board& position, std::int32_t lead, std::int32_t sign,
                                     std::int32_t beta) {
    // Each leaf is lead + sign · chains plus the line's own part, at most two.
    const std::int32_t most = rules::quietLeafBound(lead, sign, position.chainCount());
    const std::int32_t board = most - 2;
    std::int32_t best = -3;
    for (const std::int32_t line : position.freeIndices()) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        position.neighbourSides(line, a, b);
        if (rules::quadsWon(a, b) > 0)
            continue;
        ++nodeCount;
        ++leafCount;
        best = std::max(best, sign * rules::chainsChange(a, b));
        if (best == 2 || board + best >= beta)
            break;
    }
    return board + best;
}

// The fail-hard search returns, at every inner node, the exact value of its subtree clamped
// into its window. So a stored exact value answers any window, a lower bound at least beta
// answers beta and an upper bound at most alpha answers alpha: each time exactly what the
// search of the subtree would have returned. The root is never answered from the table, so
// that its best move and last value come from its own moves.
// What the table says of a node at depth with the given lead and window: true with its
// result in result and its settled depth in settledDepth_, or false, with the window narrowed as
// far as the node's result allows.
bool Searcher::answer(std::uint64_t key, std::int32_t depth, std::int32_t lead, std::int32_t& alpha,
                      std::int32_t& beta, std::int32_t& result) {
    const std::optional<TranspositionTable::Entry> entry = table_->find(key);
    if (!entry || !(entry->complete() ? depth >= entry->depth : depth == entry->depth))
        return false;
    const std::int32_t v = entry->value + lead;
    const std::int32_t settled = entry->complete() ? entry->depth : rules::kUnsettled;
    switch (entry->bound()) {
    case TranspositionTable::Exact:
        settledDepth_ = settled;
        result = std::clamp(v, alpha, beta);
        return true;
    case TranspositionTable::Lower:
        if (v >= beta) {
            settledDepth_ = settled;
            result = beta;
            return true;
        }
        // The value is at least v > alpha - 1: searched with alpha v - 1 the node still
        // returns min(value, beta), which is what the wider window gives.
        alpha = std::max(alpha, v - 1);
        return false;
    case TranspositionTable::Upper:
        if (v <= alpha) {
            settledDepth_ = settled;
            result = alpha;
            return true;
        }
        // Likewise the value is at most v < beta: beta v + 1 still gives max(value, alpha).
        beta = std::min(beta, v + 1);
        return false;
    }
    return false;
}

template <bool kTable>
std::int32_t Searcher::searchNode(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    Board& position = *board;

    // Step 1. Leaves: the depth is used up, the board is full, or the search was stopped.
    if (depth == 0 || position.freeCount() == 0 || budget().load(std::memory_order_relaxed) == 0) {
        ++leafCount;
        if constexpr (kTable)
            settledDepth_ = rules::leafSettledDepth(position.freeCount());
        return evaluate();
    }

    const std::int32_t mover = position.current();
    const std::int32_t n = position.freeCount();
    const std::int32_t base = moveTop;
    if (n <= packedLimit_ && base != 0) {
        const PackedPosition packed = packPosition(position, aiPlayer, packedLines_);
        return searchPacked<kTable>(packed, depth, alpha, beta);
    }

    // The value of the board for mover without the chains counter. Table values are kept
    // relative to it; a reply that is a leaf changes only the counter and, after a capture,
    // the lead.
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    const std::int32_t sign = mover == aiPlayer ? 1 : -1;
    const std::int32_t lead = sign * (position.score(aiPlayer) - position.score(other)) * 100;

    const bool tabled = kTable && base != 0 && worthLookingUp(depth, position.openQuads());
    std::uint64_t key = 0;
    if (tabled) {
        key = tableKey(position.linesKey(), position.size(), mover);
        std::int32_t result = 0;
        if (answer(key, depth, lead, alpha, beta, result))
            return result;
    }

    // Step 2. This node's moves, in search order, in its own slice of the move stack. A path
    // that would overrun the stack raises instead.
    if (kMoveStackSize - base < n)
        throw Failure(kOutOfMemory);
    MoveOrder order(position, moveStack.data() + base);
    moveTop = base + n;

    const std::int32_t alphaIn = alpha;
    const std::int64_t nodesBefore = nodeCount;
    std::int32_t settled = 1; // an inner node needs depth 1 at least
    std::int32_t result = 0;
    bool cutOff = false;

    // Step 3. Try each move; a capture keeps the move, so the same player goes on at the same
    // depth and window, and the value is not negated.
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t entry = order.next();
        const std::int32_t move = MoveOrder::line(entry);
        const bool capture = MoveOrder::category(entry) < 2;
        if (depth == 1 && !capture && n > 1 && base != 0 &&
            alpha >= rules::quietLeafBound(lead, sign, position.chainCount())) {
            // The captures, which come first in the order, are done; the moves left are
            // leaves worth at most two more than the board (a line moves the chains counter by
            // two at most), so with alpha there they cannot change the result and are only
            // counted.
            nodeCount += n - k;
            leafCount += n - k;
            if constexpr (kTable)
                settled = rules::kUnsettled;
            break;
        }
        if (kTable && depth == 1 && !capture && n > 1 && base != 0) {
            // Every capture comes first in the order, so all moves left are leaves at depth 0
            // like this one. Only the best of them counts for the result of an inner node: it
            // is found in one pass over the free lines, without ordering them.
            lastValue = bestQuietLeaf(position, lead, sign, beta);
            settled = rules::kUnsettled;
            if (lastValue >= beta) {
                cutOff = true;
                break;
            }
            alpha = std::max(alpha, lastValue);
            break;
        }
        ++nodeCount;
        if (n == 1 || (depth == 1 && !capture)) {
            // The reply is a leaf, at depth 0 or on the full board: its value is that of the
            // board after the move, which is worked out without playing it.
            std::int32_t a = 0;
            std::int32_t b = 0;
            position.neighbourSides(move, a, b);
            ++leafCount;
            lastValue = rules::leafValue(lead, sign, position.chainCount(), a, b);
            if constexpr (kTable)
                settled = std::max(settled, rules::settledAbove(rules::leafSettledDepth(n - 1),
                                                                rules::quadsWon(a, b) > 0));
        } else {
            bool answered = false;
            if constexpr (kTable) {
                // A reply that the table answers is not played at all: the answer is what
                // the reply's own search would return at once.
                std::int32_t a = 0;
                std::int32_t b = 0;
                position.neighbourSides(move, a, b);
                const std::int32_t replyDepth = capture ? depth : depth - 1;
                const std::int32_t open = position.openQuads() + rules::openQuadsChange(a, b);
                if (n - 1 > packedLimit_ && worthLookingUp(replyDepth, open) &&
                    budget().load(std::memory_order_relaxed) != 0) {
                    const std::uint64_t replyKey = tableKey(
                        position.linesKeyWith(move), position.size(), capture ? mover : 1 - mover);
                    const std::int32_t won = rules::quadsWon(a, b);
                    std::int32_t replyAlpha = capture ? alpha : -beta;
                    std::int32_t replyBeta = capture ? beta : -alpha;
                    std::int32_t reply = 0;
                    if (answer(replyKey, replyDepth, capture ? lead + 100 * won : -lead, replyAlpha,
                               replyBeta, reply)) {
                        lastValue = capture ? reply : -reply;
                        settled = std::max(settled, rules::settledAbove(settledDepth_, capture));
                        answered = true;
                    }
                }
            }
            if (!answered) {
                position.playFree<kTable>(move);
                try {
                    lastValue = position.current() == mover
                                    ? searchNode<kTable>(depth, alpha, beta)
                                    : -searchNode<kTable>(depth - 1, -beta, -alpha);
                } catch (...) {
                    position.undoLast<kTable>();
                    moveTop = base;
                    throw;
                }
                position.undoLast<kTable>();
                if constexpr (kTable)
                    settled = std::max(settled, rules::settledAbove(settledDepth_, capture));
            }
        }

        // Step 4. Fail-hard bounds: a cut-off returns beta itself.
        const std::int32_t v = lastValue;
        if (v >= beta) {
            cutOff = true;
            break;
        }
        if (v > alpha) {
            alpha = v;
            if (base == 0) {
                bestMove = move;
                if (rootAlpha_)
                    rootAlpha_->store(alpha, std::memory_order_relaxed);
            }
        }
    }
    result = cutOff ? beta : alpha;
    moveTop = base;

    // Nothing is stored once the stop has come: the subtree may hold leaves it cut short.
    if constexpr (kTable) {
        settledDepth_ = settled;
        if (tabled && budget().load(std::memory_order_relaxed) != 0) {
            const TranspositionTable::Bound bound = cutOff              ? TranspositionTable::Lower
                                                    : result <= alphaIn ? TranspositionTable::Upper
                                                                        : TranspositionTable::Exact;
            const bool complete = settled != rules::kUnsettled;
            table_->store(key, result - lead, bound, complete, complete ? settled : depth,
                          nodeCount - nodesBefore);
        }
    }
    return result;
}

template std::int32_t Searcher::searchNode<true>(std::int32_t, std::int32_t, std::int32_t);
template std::int32_t Searcher::searchNode<false>(std::int32_t, std::int32_t, std::int32_t);

} // namespace lattix
