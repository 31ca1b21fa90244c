#include <algorithm>
#include <array>
#include <cassert>

#include "ai/search/move_tries.h"
#include "ai/search/ordering.h"
#include "ai/search/played_moves.h"
#include "ai/search/searcher.h"
#include "ai/search/table_probe.h"
#include "ai/threads/shared_nodes.h"

// The main thread's first line, searched with the helpers (ai/threads/shared_nodes.h), and a
// helper's search of a move shared out. A node on the first line takes its moves in the order of
// the search alone: at the root the move that the last iteration found best is searched first,
// below it the moves that searchNode() tries ahead of its order come first. The first move is
// searched as the first line goes on, and then the others are shared out (shareMoves()). So
// with the helpers kept out, the main thread would search every node as the search alone does.
namespace lattix {

namespace {

// With helper threads, the main thread shares out the moves of the nodes on its first line
// from this remaining depth up, and with this many undrawn lines at least: below, a move's
// search is too short to be worth handing over.
constexpr std::int32_t kShareDepth = 5;
constexpr std::int32_t kShareLines = 8;

} // namespace

// Only a node whose window holds every value is shared: no move of it can reach beta, so the
// threads search exactly the moves that the search alone searches. Each first move gets its
// node's whole window, so the first line has it from the root down.
bool Searcher::sharesMoves(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    return depth >= kShareDepth && board->freeCount() >= kShareLines && wholeWindow(alpha, beta) &&
           !stopped();
}

// The root on the first line: its best move and last value, as searchRoot() gives them.
std::int32_t Searcher::searchSharedRoot(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    if (!sharesMoves(depth, alpha, beta))
        return searchRoot<true>(depth, alpha, beta);
    const Node node = nodeAt(depth);
    std::int32_t settled = 1;
    std::int32_t best = -1;
    const std::int32_t result =
        searchFirstLine(node, orderRootMoves(node), alpha, beta, settled, best);
    bestMove = best;
    lastValue = result;
    settledDepth_ = settled;
    return result;
}

// A node below the root on the first line. A bound from the table that narrows the window ends
// the first line here: the node is searched as every other one, which looks it up again.
std::int32_t Searcher::searchSharedNode(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    if (!sharesMoves(depth, alpha, beta))
        return searchNode<true>(depth, alpha, beta);
    const Node node = nodeAt(depth);
    const Board& position = *board;
    const int symmetry = position.keySymmetry(); // also the stored move's
    const std::uint64_t key = tableKey(position.imageKey(symmetry), position.size(), node.mover);
    std::int32_t answered = 0;
    std::int32_t narrowedAlpha = alpha;
    std::int32_t narrowedBeta = beta;
    std::uint16_t storedMove = 0;
    if (answer(key, depth, node.lead, narrowedAlpha, narrowedBeta, answered, &storedMove))
        return answered;
    if (narrowedAlpha != alpha || narrowedBeta != beta)
        return searchNode<true>(depth, alpha, beta);

    orderInnerMoves(node, storedMove, symmetry);
    const std::int64_t nodesBefore = nodeCount;
    std::int32_t settled = 1;
    std::int32_t best = -1;
    const std::int32_t result = searchFirstLine(node, 0, alpha, beta, settled, best);
    settledDepth_ = settled;
    if (!stopped())
        store(key, depth, node.lead, alpha, beta, result, settled, nodeCount - nodesBefore,
              tableMove(best, symmetry));
    return result;
}

// The node's move at first, searched down the first line, and then its others shared out: the
// node's result, with the settled depth and the line of its best move.
std::int32_t Searcher::searchFirstLine(const Node& node, std::int32_t first, std::int32_t alpha,
                                       std::int32_t beta, std::int32_t& settled,
                                       std::int32_t& best) {
    const std::int32_t entry = moveStack[std::size_t(node.base + first)];
    moveTop = node.base + node.count;
    ++nodeCount;
    const bool capture = MoveOrder::isCapture(entry);
    std::int32_t value = 0;
    {
        const PlayedMove<true> played(*board, MoveOrder::index(entry));
        try {
            value = capture ? searchSharedNode(node.depth, alpha, beta)
                            : -searchSharedNode(node.depth - 1, -beta, -alpha);
        } catch (...) {
            moveTop = node.base;
            throw;
        }
    }
    settled = std::max(settled, rules::settledAbove(settledDepth_, capture));
    assert(value < beta || stopped()); // a stopped search returns no value
    std::int32_t result = std::max(alpha, value);
    best = MoveOrder::index(entry);
    if (node.count > 1 && !stopped())
        result = shareMoves(node, first, {alpha, value, settled}, beta, settled, best);
    moveTop = node.base;
    return result;
}

// The node's moves in the order of the search alone, written into its slice of the move stack.
void Searcher::writeOrder(const Node& node) {
    std::int32_t* const entries = moveStack.data() + node.base;
    // The order reads the first's place until the second is out: it goes there last.
    MoveOrder order(*board, entries);
    const std::int32_t firstEntry = order.next();
    for (std::int32_t k = 1; k < node.count; ++k)
        entries[k] = order.next();
    entries[0] = firstEntry;
}

// The place of the line among the node's moves, or node.count when it is not there.
std::int32_t Searcher::placeOf(const Node& node, std::int32_t line) const {
    const std::int32_t* const entries = moveStack.data() + node.base;
    return std::int32_t(
        std::find_if(entries, entries + node.count,
                     [&](std::int32_t entry) { return MoveOrder::index(entry) == line; }) -
        entries);
}

// The root keeps its order, in which the first of equal moves is the best move, and begins
// with the last iteration's best wherever that stands: its place.
std::int32_t Searcher::orderRootMoves(const Node& node) {
    writeOrder(node);
    const std::int32_t last = placeOf(node, lastBest_);
    return last == node.count ? 0 : last;
}

// Below the root the moves that searchNode() tries ahead of its order come first, the others
// keeping their order.
void Searcher::orderInnerMoves(const Node& node, std::uint16_t storedMove, int symmetry) {
    writeOrder(node);
    std::int32_t* const entries = moveStack.data() + node.base;
    const FirstMoves firsts = firstMoves(storedMove, symmetry);
    for (std::int32_t j = firsts.count() - 1; j >= 0; --j) {
        const std::int32_t at = placeOf(node, MoveOrder::index(firsts[j]));
        assert(at != node.count); // each is a free line
        std::rotate(entries, entries + at, entries + at + 1);
    }
}

// The moves of a node, shared out with the helpers once the main thread has searched the
// first: the main thread takes them too, and then puts their results together; best becomes
// the first move in order with the best value.
//
// Why that gives the result of the search alone: a move searched with alpha a returns its
// value v clamped into a..beta, so a result above a is v itself. Below the root every alpha
// given out is at most the best value, so the best value is among the exact results. At the
// root the best move counts too, the first in order with that value: there every alpha is
// below the best value of the moves before it in order, and below the value of every move
// after it, so that move always returns its value exactly, and no result above its alpha
// exceeds the best.
std::int32_t Searcher::shareMoves(const Node& node, std::int32_t firstPlace,
                                  const SharedMove& first, std::int32_t beta, std::int32_t& settled,
                                  std::int32_t& best) {
    const std::int32_t* const entries = moveStack.data() + node.base;
    ++sharedNodeCount;
    std::array<std::uint64_t, SharedNodes::kMaxMoves> keys; // set as far as used
    for (std::int32_t k = 0; k < node.count; ++k)
        keys[std::size_t(k)] = replyKey(node, entries[k]);
    sharing_->share(*board, node.depth, beta, {entries, std::size_t(node.count)},
                    {keys.data(), std::size_t(node.count)}, firstPlace, first, state());
    std::int32_t place = 0;
    SharedAlpha takenAlpha;
    bool spread = false;
    while (!stopped() && sharing_->take(place, takenAlpha, spread)) {
        std::int32_t moveSettled = 1;
        const std::int32_t value =
            searchGivenMove(node, entries[place], takenAlpha, beta, spread, moveSettled);
        sharing_->give(place, takenAlpha.alpha, value, moveSettled);
    }
    std::int32_t alpha = first.alpha;
    if (!stopped() && sharing_->allGiven()) {
        const auto results = sharing_->results();
        for (std::size_t k = 0; k < results.size(); ++k) {
            settled = std::max(settled, results[k].settled);
            if (results[k].value > results[k].alpha && results[k].value > alpha) {
                alpha = results[k].value;
                best = MoveOrder::index(entries[k]);
            }
        }
    }
    sharing_->close();
    return alpha;
}

// A shared move, searched with the alpha given out for it. One whose alpha lies one below the
// value of a move after it in order is most often just as good: as the root of the search alone
// does with the moves before its best, two null windows tell worse, as good and better apart
// before any search with the whole window. Either way a result above alpha is the move's value.
std::int32_t Searcher::searchGivenMove(const Node& node, std::int32_t entry, SharedAlpha alpha,
                                       std::int32_t beta, bool spread, std::int32_t& settled) {
    if (alpha.belowLater)
        return spread ? tieOrBetter<true, true>(node, entry, alpha.alpha + 1, beta, settled)
                      : tieOrBetter<true, false>(node, entry, alpha.alpha + 1, beta, settled);
    return spread ? tryLaterMove<true, true>(node, entry, alpha.alpha, beta, settled)
                  : tryLaterMove<true, false>(node, entry, alpha.alpha, beta, settled);
}

// A move of a shared node, searched on this helper's board: path leads from its position to
// the node, which is then searched at depth as every other node is. What it stores holds for
// the main thread's search too.
std::int32_t Searcher::searchSharedMove(std::span<const std::int32_t> path, std::int32_t depth,
                                        std::int32_t entry, SharedAlpha alpha, std::int32_t beta,
                                        bool spread, std::int32_t& settled) {
    setUpSearch();
    PlayedMoves played(*board);
    for (const std::int32_t line : path)
        played.play(line);
    const Node node = nodeAt(depth);
    moveTop = node.base + node.count; // the node's slice, whose moves are the main thread's
    settled = 1;
    const std::int32_t value = searchGivenMove(node, entry, alpha, beta, spread, settled);
    moveTop = node.base;
    return value;
}

} // namespace lattix
