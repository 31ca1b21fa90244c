#include <algorithm>
#include <cassert>

#include "ai/search/move_tries.h"
#include "ai/search/node_moves.h"
#include "ai/search/ordering.h"
#include "ai/search/played_moves.h"
#include "ai/search/search_rules.h"
#include "ai/search/searcher.h"
#include "ai/search/table_probe.h"

// The search of a node below the root: searchNode() in its steps, and the special cases of
// its move loop, each a function of its own.
namespace lattix {

namespace {

// A thread that searches a shared move beside others (kSpread) marks the positions it is inside
// from this remaining depth up, and puts off a move into a position that another has marked.
// Lower down the subtrees are too small to be worth the marking. The main thread marks only in
// the moves that others search too: a move it joined, and the root's moves, which every thread
// joins. In its other moves its marks cost it more than they spread the others (docs/engine.md,
// "Threads").
constexpr std::int32_t kSpreadDepth = 4;

// From this remaining depth up, a node that its first move has not cut off asks the table of
// every reply whether one reaches beta already (Searcher::tableCutoff()). Lower down, the
// subtrees left are too small to pay for the lookups.
constexpr std::int32_t kCutoffDepth = 4;

} // namespace

std::int32_t Searcher::evaluate() const {
    assert(aiPlayer == 0 || aiPlayer == 1);
    const std::int32_t v = aiLead() + board->chainCount();
    return board->current() == aiPlayer ? v : -v;
}

// The fail-hard search with the extra move after a capture, below the root. With kTable it
// consults and fills the table; without, it makes exactly the moves, leaves and counts of the
// plain rules.
template <bool kTable, bool kSpread>
std::int32_t Searcher::searchNode(std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    Board& position = *board;

    // Step 1. Leaves: the depth is used up, the board is full, or the search was stopped.
    if (depth == 0 || position.freeCount() == 0 || stopped())
        return leaf<kTable>();

    // Step 2. The last few lines are searched packed.
    if (position.freeCount() <= packedLimit_)
        return searchPacked<kTable>(packPosition(position, aiPlayer, packedLines_), depth, alpha,
                                    beta);
    const Node node = nodeAt(depth);

    // Step 3. The table: a position met before is answered at once, or its window narrowed.
    const bool tabled = kTable && worthLookingUp(depth, position.openQuads());
    const int symmetry = tabled ? position.keySymmetry() : 0; // also the stored move's
    const std::uint64_t key =
        tabled ? tableKey(position.imageKey(symmetry), position.size(), node.mover) : 0;
    std::int32_t answered = 0;
    std::uint16_t storedMove = 0;
    if (tabled && answer(key, depth, node.lead, alpha, beta, answered, &storedMove))
        return answered;

    // Step 4. At depth 1 the quads open for capture are all taken (takeEverything()).
    if (kTable && depth == 1 && position.openQuads() > 0 && position.playerCount() == 2)
        return takeEverything(node, key, alpha, beta);

    // Step 5. The moves, with the table first the move that it kept as best here and, with no
    // quad to capture, the ply's killer moves.
    const FirstMoves firsts =
        kTable && depth >= 2 ? firstMoves(storedMove, symmetry) : FirstMoves{};
    MoveLoop loop{alpha, beta};
    const std::int64_t nodesBefore = nodeCount;
    searchMoves<kTable, kSpread>(node, firsts, tabled, key, loop);

    // Step 6. The result for the table. Nothing is stored once the stop has come: the subtree
    // may hold leaves it cut short.
    if constexpr (kTable) {
        settledDepth_ = loop.settled;
        if (tabled && !stopped())
            store(key, depth, node.lead, alpha, beta, loop.result, loop.settled,
                  nodeCount - nodesBefore, tableMove(loop.best, symmetry));
    }
    return loop.result;
}

// The moves of a node in order, until one reaches beta: fail-hard, a cut-off returns beta
// itself. At depth 1 the quiet moves after the captures are a tail of leaves, taken as one.
// With kSpread, the moves into positions that another thread is inside (key is the node's,
// when tabled) are put off, all but the first, which sets the window: in any order of its
// moves a node returns its value clamped into its window, the result its moves in order give.
template <bool kTable, bool kSpread>
inline void Searcher::searchMoves(const Node& node, const FirstMoves& firsts, bool tabled,
                                  std::uint64_t key, MoveLoop& loop) {
    // The node's own slice of the move stack, which setUpSearch() has sized for the longest
    // path.
    assert(std::size_t(node.base) + std::size_t(node.count) <= moveStack.size());
    std::optional<MoveOrder> order;
    std::int32_t handed = 0;
    const NodeMoves moves{*board, moveStack.data() + node.base, firsts, order, handed};
    moveTop = node.base + node.count;
    const bool marked = kSpread && tabled && node.depth >= kSpreadDepth;
    if (marked)
        busy_->enter(key);   // an error that passes leaves the mark: a hint, never a result
    std::int32_t putOff = 0; // kept in the slots that the order has handed out
    // Each move's search begins by loading the table's entry for the next move's reply into the
    // cache, so that its lookup need not wait on the memory: a move's search is long enough to
    // hide the wait from depth 2 up. Not while the table's move, the only one tried first,
    // may still cut the node off: the next move would need the order built.
    const bool fetchAhead = kTable && node.depth >= 2;
    std::int32_t upcoming = -1; // the next move's entry, once taken
    for (std::int32_t k = 0; k < node.count; ++k) {
        const std::int32_t entry = upcoming >= 0 ? upcoming : moves.at(k);
        upcoming = -1;
        if (fetchAhead && (k >= 1 || firsts.count() != 1) && k + 1 < node.count) {
            upcoming = moves.at(k + 1);
            prefetchReply(node, MoveOrder::index(upcoming));
        }
        if constexpr (kSpread) {
            if (marked && k > 0 && handed >= 2 && othersInside(node, entry)) {
                moveStack[std::size_t(node.base + putOff++)] = entry;
                continue;
            }
        }
        if (node.depth == 1 && node.count > 1 && !MoveOrder::isCapture(entry) &&
            takeQuietTail<kTable>(node, node.count - k, loop))
            break;
        // Every move after the first is scouted (no move is put off before it).
        const std::int32_t value =
            k > 0 ? tryLaterMove<kTable, kSpread>(node, entry, loop.alpha, loop.beta, loop.settled)
                  : tryMove<kTable, kSpread>(node, entry, loop.alpha, loop.beta, loop.settled);
        if (takeValue<kTable>(node, entry, value, loop))
            break;
        // The first move, most often the table's, cuts most nodes off by itself. Where it has
        // not, the table may know already of another move that does.
        if (kTable && k == 0 && tabled && node.depth >= kCutoffDepth && cutByTable(node, loop))
            break;
    }
    if (kSpread && putOff > 0 && !loop.cut)
        searchPutOff<kTable>(node, putOff, loop);
    if (marked)
        busy_->leave(key);
    moveTop = node.base;
}

// At depth 1 every capture comes first in the order, so the moves from the first quiet one on
// (left of them) are all leaves, worth at most rules::quietLeafBound(). Once alpha is there
// they cannot change the result and are only counted. Otherwise, with the table, only the best
// of them counts for the result of an inner node: it is found in one pass over the free lines,
// without ordering them. Without the table each is tried in order (false: not taken as one).
template <bool kTable>
inline bool Searcher::takeQuietTail(const Node& node, std::int32_t left, MoveLoop& loop) {
    const Board& position = *board;
    std::int32_t value = loop.alpha;
    if (loop.alpha >= rules::quietLeafBound(node.lead, node.sign, position.chainCount())) {
        nodeCount += left;
        leafCount += left;
    } else if constexpr (kTable) {
        value = bestQuietLeaf(position, node.lead, node.sign, loop.beta);
    } else {
        return false;
    }
    loop.settled = rules::kUnsettled;
    if (value >= loop.beta) {
        loop.result = loop.beta;
        loop.cut = true;
    } else if (value > loop.alpha) {
        loop.result = loop.alpha = value; // a tail's best leaf is not its first: no best move
    }
    return true;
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
        if (rules::isCapture(a, b))
            continue;
        ++nodeCount;
        ++leafCount;
        best = std::max(best, sign * rules::chainsChange(a, b));
        if (best == 2 || board + best >= beta)
            break;
    }
    return board + best;
}

// The table's answer to every reply of a node that its first move has not cut off, taken as a
// cut-off when one reaches beta.
bool Searcher::cutByTable(const Node& node, MoveLoop& loop) {
    const std::int32_t line = tableCutoff(node, loop.alpha, loop.beta, loop.settled);
    if (line < 0)
        return false;
    loop.result = loop.beta;
    loop.cut = true;
    loop.best = line;
    if (!MoveOrder::isCapture(entryOf(line)))
        killers_.record(board->historyCount(), line);
    return true;
}

// Whether the table shows already that a move of the node reaches beta: the line of the first
// such, or −1, counted as tried. A move whose reply the table answers with beta or more gives
// the node beta, whatever its other moves are worth, so the node returns what its search would.
// The entries of all the replies are loaded first, so that their lookups wait on the memory
// together.
std::int32_t Searcher::tableCutoff(const Node& node, std::int32_t alpha, std::int32_t beta,
                                   std::int32_t& settled) {
    const Board& position = *board;
    for (const std::int32_t line : position.freeIndices())
        prefetchReply(node, line);
    for (const std::int32_t line : position.freeIndices()) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        position.neighbourSides(line, a, b);
        const bool capture = rules::isCapture(a, b);
        std::int32_t reply = 0;
        if (!answerReply(node, line, replyWindow(node, capture, alpha, beta), reply))
            continue;
        if ((capture ? reply : -reply) >= beta) {
            ++nodeCount;
            settled = std::max(settled, rules::settledAbove(settledDepth_, capture));
            return line;
        }
    }
    return -1;
}

// The moves that a helper put off, now searched in the order they came: the node's result.
template <bool kTable>
void Searcher::searchPutOff(const Node& node, std::int32_t count, MoveLoop& loop) {
    for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t entry = moveStack[std::size_t(node.base + j)];
        const std::int32_t value =
            tryLaterMove<kTable, true>(node, entry, loop.alpha, loop.beta, loop.settled);
        if (value > loop.alpha)
            loop.best = MoveOrder::index(entry);
        if (value >= loop.beta) {
            loop.result = loop.beta;
            return;
        }
        loop.alpha = std::max(loop.alpha, value);
    }
    loop.result = loop.alpha;
}

// A node at depth 1 with quads open for capture, on a board of two players: its result is that
// of taking every quad there is to take, in any order, and then the best quiet move (or, once
// the board is full, the board itself). A capture keeps the move at the same depth, so the
// search would try every order of the captures, 2^k positions and more for k quads open, and
// every line of play that leaves a quad untaken is worth less: each quad taken brings the
// mover 100 (a third player's would not move the lead), each capture moves the chains counter
// by one at most and the last quiet move by two at most, so leaving q quads untaken loses at
// least 100 q − q − 4. The result, the value clamped into the window, is what the search
// returns, and it is stored as every node's result is.
std::int32_t Searcher::takeEverything(const Node& node, std::uint64_t key, std::int32_t alpha,
                                      std::int32_t beta) {
    Board& position = *board;
    const std::int64_t nodesBefore = nodeCount;
    bool onlyCaptures = true; // then every line of play ends the game, whatever the depth
    for (const std::int32_t line : position.freeIndices()) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        position.neighbourSides(line, a, b);
        onlyCaptures = onlyCaptures && rules::isCapture(a, b);
    }
    std::int32_t value = 0;
    bool full = false;
    {
        PlayedMoves taken(position);
        // Each open quad's last side is free, so every pass takes one.
        for (std::int32_t line = nextCapture(); line >= 0; line = nextCapture()) {
            ++nodeCount;
            taken.play(line);
        }
        full = position.freeCount() == 0;
        if (full) {
            ++leafCount;
            value = evaluate();
        } else {
            value = bestQuietLeaf(position, node.sign * aiLead(), node.sign, beta);
        }
    }
    const std::int32_t result = std::clamp(value, alpha, beta);
    // The line that takes everything is there at every depth: where it ends the game, beta
    // reached so holds at every depth too.
    const std::int32_t settled = full && (onlyCaptures || result >= beta) ? 1 : rules::kUnsettled;
    if (!stopped())
        store(key, 1, node.lead, alpha, beta, result, settled, nodeCount - nodesBefore);
    settledDepth_ = settled;
    return result;
}

// The first free line that closes a quad, or −1 for none.
std::int32_t Searcher::nextCapture() const {
    const Board& position = *board;
    if (position.openQuads() == 0)
        return -1;
    for (const std::int32_t line : position.freeIndices()) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        position.neighbourSides(line, a, b);
        if (rules::isCapture(a, b))
            return line;
    }
    return -1;
}

template std::int32_t Searcher::searchNode<true>(std::int32_t, std::int32_t, std::int32_t);
template std::int32_t Searcher::searchNode<false>(std::int32_t, std::int32_t, std::int32_t);
template std::int32_t Searcher::searchNode<true, true>(std::int32_t, std::int32_t, std::int32_t);

} // namespace lattix
