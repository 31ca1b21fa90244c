#pragma once

#include <algorithm>
#include <optional>

#include "ai/search/ordering.h"
#include "ai/search/search_rules.h"
#include "ai/search/searcher.h"

// The search's side of the table, reached only here: keys, lookups, stores and the moves the
// table keeps. Inline: every node of the search and every reply it looks up come through.
namespace lattix {

// A node at depth 1 with no quad to capture is searched again rather than looked up: its
// replies are leaves worked out in place, cheaper than a trip to the table's memory. With
// quads to capture, every order of the captures would be searched at that same depth.
inline bool worthLookingUp(std::int32_t depth, std::int32_t openQuads) {
    return depth >= 2 || openQuads > 0;
}

// The values below a position depend on the drawn lines, the side to move and the
// computer's side (the chains counter counts for it); the board size keeps games of
// different sizes apart.
inline std::uint64_t Searcher::tableKey(std::uint64_t linesKey, std::int32_t size,
                                        std::int32_t mover) const {
    const std::uint64_t salt =
        std::uint64_t(size) << 2 | std::uint64_t(aiPlayer & 1) << 1 | std::uint64_t(mover & 1);
    return linesKey ^ (salt + 1) * 0x9E3779B97F4A7C15u;
}

// The fail-hard search returns, at every inner node, the exact value of its subtree clamped
// into its window. So a stored exact value answers any window, a lower bound at least beta
// answers beta and an upper bound at most alpha answers alpha: each time exactly what the
// search of the subtree would have returned. The root is never answered from the table, so
// that its best move and last value come from its own moves.
// What the table says of a node at depth with the given lead and window: true with its
// result in result and its settled depth in settledDepth_, or false, with the window narrowed as
// far as the node's result allows.
inline bool Searcher::answer(std::uint64_t key, std::int32_t depth, std::int32_t lead,
                             std::int32_t& alpha, std::int32_t& beta, std::int32_t& result,
                             std::uint16_t* move) {
    const std::optional<TranspositionTable::Entry> entry = table_->find(key);
    if (entry && move)
        *move = entry->move;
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

inline void Searcher::store(std::uint64_t key, std::int32_t depth, std::int32_t lead,
                            std::int32_t alphaIn, std::int32_t beta, std::int32_t result,
                            std::int32_t settled, std::int64_t nodes, std::uint16_t move) {
    const TranspositionTable::Bound bound = result >= beta      ? TranspositionTable::Lower
                                            : result <= alphaIn ? TranspositionTable::Upper
                                                                : TranspositionTable::Exact;
    const bool complete = settled != rules::kUnsettled;
    tableChanges_ +=
        table_->store(key, result - lead, bound, complete, complete ? settled : depth, nodes, move);
}

// The table keeps a node's best move as a line of the image of the position that the key
// names (the key is the same for each rotation and reflection of the position), 1 up, 0 for
// none: mapped back, it is that line's counterpart on this board, and in a position that is
// its own image a line just as good.
// symmetry is the board's keySymmetry().
inline std::uint16_t Searcher::tableMove(std::int32_t line, int symmetry) const {
    return line < 0 ? 0 : std::uint16_t(board->lineImage(line, symmetry) + 1);
}

// The kept move as an entry of the search order, or −1 for none.
inline std::int32_t Searcher::tableMoveEntry(std::uint16_t move, int symmetry) const {
    if (move == 0 || move > board->lineCount()) // a key's collision with another size
        return -1;
    return entryOf(board->lineImage(move - 1, Board::inverseSymmetry(symmetry)));
}

// The line as an entry of the search order, or −1 for none, for a line drawn here (a killer
// of another position, the kept move of a position whose key is the same) and for one beyond
// the board (a killer of a game of another size).
inline std::int32_t Searcher::entryOf(std::int32_t line) const {
    const Board& position = *board;
    if (line < 0 || line >= position.lineCount() || !position.isFree(line))
        return -1;
    return MoveOrder::pack(MoveOrder::categoryOf(position, line), line);
}

// The move that the table kept as best in the position, then, with no quad to capture (captures
// come first in the order), the killer moves of its ply.
inline FirstMoves Searcher::firstMoves(std::uint16_t storedMove, int symmetry) const {
    FirstMoves firsts;
    firsts.add(tableMoveEntry(storedMove, symmetry));
    if (board->openQuads() == 0)
        for (const std::int32_t line : killers_.at(board->historyCount()))
            firsts.add(entryOf(line));
    return firsts;
}

// The table key of the position after the move: a capture keeps the move.
inline std::uint64_t Searcher::replyKey(const Node& node, std::int32_t move, bool capture) const {
    return tableKey(board->linesKeyWith(move), board->size(),
                    capture ? node.mover : 1 - node.mover);
}
inline std::uint64_t Searcher::replyKey(const Node& node, std::int32_t entry) const {
    return replyKey(node, MoveOrder::index(entry), MoveOrder::isCapture(entry));
}

// Whether another thread is inside the position after the move.
inline bool Searcher::othersInside(const Node& node, std::int32_t entry) const {
    return busy_->searched(replyKey(node, entry));
}

// Whether answerReply() asks the table for the reply to a move, whose quads have a and b drawn
// sides: not in the packed search's last lines, and only where worthLookingUp().
inline bool Searcher::replyLookedUp(const Node& node, std::int32_t a, std::int32_t b) const {
    return node.count - 1 > packedLimit_ &&
           worthLookingUp(replyDepth(node, rules::isCapture(a, b)),
                          board->openQuads() + rules::openQuadsChange(a, b));
}

// Starts loading the table's entry for the reply to the move into the cache, if it will be
// looked up.
inline void Searcher::prefetchReply(const Node& node, std::int32_t move) const {
    std::int32_t a = 0;
    std::int32_t b = 0;
    board->neighbourSides(move, a, b);
    if (replyLookedUp(node, a, b))
        table_->prefetch(replyKey(node, move, rules::isCapture(a, b)));
}

// What the table says of the position after move, seen by the side that moves there.
[[gnu::always_inline]] inline bool Searcher::answerReply(const Node& node, std::int32_t move,
                                                         const ReplyWindow& window,
                                                         std::int32_t& reply) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    board->neighbourSides(move, a, b);
    if (!replyLookedUp(node, a, b) || stopped())
        return false;
    const std::int32_t won = rules::quadsWon(a, b);
    const std::int32_t replyLead = won > 0 ? node.lead + 100 * won : -node.lead;
    std::int32_t alpha = window.alpha;
    std::int32_t beta = window.beta;
    return answer(replyKey(node, move, won > 0), window.depth, replyLead, alpha, beta, reply);
}

} // namespace lattix
