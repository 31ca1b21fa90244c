#pragma once

#include <algorithm>

#include "ai/search/ordering.h"
#include "ai/search/played_moves.h"
#include "ai/search/search_rules.h"
#include "ai/search/searcher.h"
#include "ai/search/table_probe.h"

// How a node's move is tried, for the root, the inner nodes and the shared moves alike: its
// reply worked out, looked up or searched, and the null windows that tell a move's value
// apart from alpha for less work. Each returns the move's value clamped into alpha..beta,
// what the whole window gives at once.
namespace lattix {

// No value of the search lies beyond this: 100 per quad and 1 per chain on 26 × 26 dots
// stay far below it.
constexpr std::int32_t kNoValueBeyond = 1'000'000'000;

// Whether a window holds every value: then no move can reach beta, and whatever move is
// searched first raises alpha.
inline bool wholeWindow(std::int32_t alpha, std::int32_t beta) {
    return alpha < -kNoValueBeyond && beta > kNoValueBeyond;
}

inline std::int32_t Searcher::aiLead() const {
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    return (board->score(aiPlayer) - board->score(other)) * 100;
}

// The node at the board's position, searched to depth, its moves on the move stack from
// moveTop up.
inline Searcher::Node Searcher::nodeAt(std::int32_t depth) const {
    const std::int32_t mover = board->current();
    const std::int32_t sign = mover == aiPlayer ? 1 : -1;
    return {depth, mover, sign, sign * aiLead(), board->freeCount(), moveTop};
}

// A node that is a leaf: the depth is used up, the board is full, or the search was stopped.
template <bool kTable> inline std::int32_t Searcher::leaf() {
    ++leafCount;
    if constexpr (kTable)
        settledDepth_ = rules::leafSettledDepth(board->freeCount());
    return evaluate();
}

// A move's value taken into the loop: true when it reaches beta, a cut-off, which makes a
// quiet move a killer of its ply.
template <bool kTable>
inline bool Searcher::takeValue(const Node& node, std::int32_t entry, std::int32_t value,
                                MoveLoop& loop) {
    if (value > loop.alpha)
        loop.best = MoveOrder::index(entry);
    if (value >= loop.beta) {
        loop.result = loop.beta;
        loop.cut = true;
        if (kTable && !MoveOrder::isCapture(entry) && node.depth >= 2)
            killers_.record(board->historyCount(), MoveOrder::index(entry));
        return true;
    }
    if (value > loop.alpha)
        loop.result = loop.alpha = value;
    return false;
}

// One move of a node, counted as tried: its value for the node's mover.
template <bool kTable, bool kSpread>
inline std::int32_t Searcher::tryMove(const Node& node, std::int32_t entry, std::int32_t alpha,
                                      std::int32_t beta, std::int32_t& settled) {
    ++nodeCount;
    const std::int32_t move = MoveOrder::index(entry);
    const bool capture = MoveOrder::isCapture(entry);
    // The reply is a leaf on the full board, or at depth 0 after a move that keeps no turn.
    if (node.count == 1 || (node.depth == 1 && !capture))
        return leafReply<kTable>(node, move, settled);
    return searchReply<kTable, kSpread>(node, move, capture, alpha, beta, settled);
}

// A move after a node's first, which is likely the best: searched first with the null window
// alpha..alpha + 1, which only tells whether it raises alpha, and searched again with the
// whole window only when it does.
template <bool kTable, bool kSpread>
inline std::int32_t Searcher::tryLaterMove(const Node& node, std::int32_t entry, std::int32_t alpha,
                                           std::int32_t beta, std::int32_t& settled) {
    if (!kTable || node.depth < 2 || alpha + 1 >= beta)
        return tryMove<kTable, kSpread>(node, entry, alpha, beta, settled);
    const std::int32_t scout = tryMove<kTable, kSpread>(node, entry, alpha, alpha + 1, settled);
    if (scout <= alpha || stopped())
        return scout;
    return tryMove<kTable, kSpread>(node, entry, alpha, beta, settled);
}

// A move before one of value alpha in order (at the root, before the best), searched only as
// far as it tells whether it is worse than alpha (alpha − 1), as good (alpha), or better (its
// value), with the null window below alpha first: most root moves are worse.
template <bool kTable, bool kSpread>
std::int32_t Searcher::tieOrBetter(const Node& node, std::int32_t entry, std::int32_t alpha,
                                   std::int32_t beta, std::int32_t& settled) {
    const std::int32_t below = tryMove<kTable, kSpread>(node, entry, alpha - 1, alpha, settled);
    if (below < alpha || stopped())
        return below;
    return tryLaterMove<kTable, kSpread>(node, entry, alpha, beta, settled);
}

// A reply that is a leaf: the value of the board after the move, worked out without making it.
template <bool kTable>
inline std::int32_t Searcher::leafReply(const Node& node, std::int32_t move,
                                        std::int32_t& settled) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    board->neighbourSides(move, a, b);
    ++leafCount;
    if constexpr (kTable)
        settled = std::max(settled, rules::settledAbove(rules::leafSettledDepth(node.count - 1),
                                                        rules::isCapture(a, b)));
    return rules::leafValue(node.lead, node.sign, board->chainCount(), a, b);
}

// A reply searched, or answered by the table without being played. A capture keeps the move:
// the same player goes on at the same depth and window, and the value is not negated.
template <bool kTable, bool kSpread>
inline std::int32_t Searcher::searchReply(const Node& node, std::int32_t move, bool capture,
                                          std::int32_t alpha, std::int32_t beta,
                                          std::int32_t& settled) {
    const ReplyWindow window = replyWindow(node, capture, alpha, beta);
    std::int32_t reply = 0;
    if (!(kTable && answerReply(node, move, window, reply))) {
        const PlayedMove<kTable> played(*board, move);
        try {
            reply = searchNode<kTable, kSpread>(window.depth, window.alpha, window.beta);
        } catch (...) {
            moveTop = node.base; // an error passing through leaves the stack as it found it
            throw;
        }
    }
    if constexpr (kTable)
        settled = std::max(settled, rules::settledAbove(settledDepth_, capture));
    return capture ? reply : -reply;
}

} // namespace lattix
