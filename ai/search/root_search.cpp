#include "ai/search/move_tries.h"
#include "ai/search/node_moves.h"
#include "ai/search/ordering.h"
#include "ai/search/searcher.h"
#include "ai/search/table_probe.h"

// The root of a search: the node that owns the best move and the last value. It is never
// answered from the table, never packed, and takes its captures one by one, so that its best
// move and its last value come from its own moves.
namespace lattix {

std::int32_t Searcher::search(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    setUpSearch();
    if (!useTable || !table_)
        return searchRoot<false>(depth, alpha, beta);
    const std::int32_t value =
        sharing_ ? searchSharedRoot(depth, alpha, beta) : searchRoot<true>(depth, alpha, beta);
    if (!stopped())
        lastBest_ = bestMove; // the next search's root tries it first
    return value;
}

// The root tries first the move that the last iteration found best, when its window holds
// every value: then that move raises alpha and is the best move so far. Of equal moves the
// first in order is the best move, so while the move tried first is the best, the moves before
// it in order are searched only as far as they tell whether they are worse, as good or better
// (tieOrBetter()): one that is as good takes its place.
template <bool kTable>
std::int32_t Searcher::searchRoot(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    // Step 1. A root that is a leaf keeps the best move and the last value it had.
    if (depth == 0 || board->freeCount() == 0 || stopped())
        return leaf<kTable>();
    const Node node = nodeAt(depth);

    // Step 2. The last iteration's best move first.
    const std::int32_t lastBest = kTable ? entryOf(lastBest_) : -1;
    const bool leads = lastBest >= 0 && depth >= 2 && node.count >= 2 && wholeWindow(alpha, beta);
    FirstMoves firsts;
    if (leads)
        firsts.add(lastBest);

    // Step 3. The moves in order, each one's value the last value.
    std::optional<MoveOrder> order;
    std::int32_t handed = 0;
    const NodeMoves moves{*board, moveStack.data() + node.base, firsts, order, handed};
    moveTop = node.base + node.count;
    MoveLoop loop{alpha, beta};
    // The moves from this place on come after the one tried first in order.
    std::int32_t afterFirst = node.count;
    const auto reached = [&](std::int32_t k) { afterFirst = k; };
    const bool fetchAhead = kTable && depth >= 2; // as searchMoves() does
    std::int32_t upcoming = -1;
    for (std::int32_t k = 0; k < node.count; ++k) {
        const std::int32_t entry = upcoming >= 0 ? upcoming : moves.at(k, reached);
        upcoming = -1;
        if (fetchAhead && (k >= 1 || firsts.count() != 1) && k + 1 < node.count) {
            upcoming = moves.at(k + 1, reached);
            prefetchReply(node, MoveOrder::index(upcoming));
        }
        const bool beforeBest =
            leads && k > 0 && k < afterFirst && bestMove == MoveOrder::index(firsts[0]);
        if (beforeBest)
            lastValue =
                tieOrBetter<kTable, false>(node, entry, loop.alpha, loop.beta, loop.settled);
        else if (k > 0)
            lastValue =
                tryLaterMove<kTable, false>(node, entry, loop.alpha, loop.beta, loop.settled);
        else
            lastValue = tryMove<kTable, false>(node, entry, loop.alpha, loop.beta, loop.settled);
        const bool raises = lastValue > loop.alpha || (beforeBest && lastValue == loop.alpha);
        if (takeValue<kTable>(node, entry, lastValue, loop))
            break;
        if (raises)
            bestMove = MoveOrder::index(entry);
    }
    moveTop = node.base;

    // Step 4. In order, the last move would have returned the root's result: every move's value
    // comes clamped into the window it had.
    if (leads)
        lastValue = loop.result;
    if constexpr (kTable)
        settledDepth_ = loop.settled;
    return loop.result;
}

} // namespace lattix
