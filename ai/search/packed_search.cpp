#include <algorithm>
#include <bit>
#include <cassert>

#include "ai/search/ordering.h"
#include "ai/search/search_rules.h"
#include "ai/search/searcher.h"

namespace lattix {

namespace {

// The category of the line in slot: its key in searchNode()'s order.
[[gnu::always_inline]] inline std::int32_t categoryAt(const PackedPosition& position,
                                                      const PackedLines& lines, std::int32_t slot) {
    const std::int32_t line = position.lineAt(slot);
    return kCategory[lines.firstSides(position.sides, line)]
                    [lines.secondSides(position.sides, line)];
}

// The leaf that drawing the line in slot leads to, worked out without drawing it: its value
// for the side to move (lead and sign as rules::leafValue() takes them), and whether the line
// is a capture.
struct PackedLeaf {
    std::int32_t value;
    bool capture;
};
[[gnu::always_inline]] inline PackedLeaf leafAfter(const PackedPosition& position,
                                                   const PackedLines& lines, std::int32_t slot,
                                                   std::int32_t lead, std::int32_t sign) {
    const std::int32_t line = position.lineAt(slot);
    const std::int32_t a = lines.firstSides(position.sides, line);
    const std::int32_t b = lines.secondSides(position.sides, line);
    return {rules::leafValue(lead, sign, position.chains, a, b), rules::isCapture(a, b)};
}

// The capture that a node with quads open (open: PackedLines::openFields() of its sides, not
// 0) tries first: the undrawn side of an open quad, one that closes two if there is one. Like
// every first line, it is in slot 0 if that holds one, else in the last slot that does. With
// it, the number of captures: the undrawn lines that close a quad.
struct FirstCapture {
    std::int32_t slot;
    std::int32_t category; // 0 when it closes two quads, else 1
    std::int32_t captures;
};
[[gnu::always_inline]] inline FirstCapture
firstCapture(const PackedPosition& position, const PackedLines& lines, std::uint64_t open) {
    std::uint32_t once = 0;
    std::uint32_t twice = 0;
    std::int32_t captures = 0;
    do {
        const std::uint32_t side =
            lines.quadLines[std::countr_zero(open) / PackedLines::kFieldBits] & position.undrawn;
        captures += (once & side) == 0;
        twice |= once & side;
        once |= side;
        open &= open - 1;
    } while (open != 0);
    std::uint32_t best = twice != 0 ? twice : once;
    std::int32_t slot = 0;
    if ((best >> position.lineAt(0) & 1) == 0) {
        do {
            slot = std::max(slot, position.slotOf(std::countr_zero(best)));
            best &= best - 1;
        } while (best != 0);
    }
    return {slot, twice != 0 ? 0 : 1, captures};
}

// Packs an entry for every slot of the position, as searchNode() does for its lines, and
// returns what the order needs to know of them.
[[gnu::always_inline]] inline MoveOrder::Summary
packEntries(const PackedPosition& position, const PackedLines& lines, std::int32_t* entries) {
    MoveOrder::Summary summary;
    for (std::int32_t slot = 0; slot < position.count; ++slot) {
        const std::int32_t category = categoryAt(position, lines, slot);
        summary.add(slot, category);
        entries[slot] = MoveOrder::pack(category, slot);
    }
    return summary;
}

} // namespace

// A packed node that the stop has made a leaf.
template <bool kSpans>
[[gnu::cold]] std::int32_t Searcher::stoppedLeaf(const PackedPosition& position) {
    ++leafCount;
    if constexpr (kSpans)
        settledDepth_ = rules::leafSettledDepth(position.count);
    return position.value();
}

// A node with one line left, at depth 1 or more: its one move is a leaf on the full board.
template <bool kSpans>
inline std::int32_t Searcher::searchLastLine(const PackedPosition& position, std::int32_t alpha,
                                             std::int32_t beta) {
    const std::int32_t sign = position.aiToMove ? 1 : -1;
    if (stopped())
        return stoppedLeaf<kSpans>(position);
    ++nodeCount;
    ++leafCount;
    if constexpr (kSpans)
        settledDepth_ = 1; // its one reply is settled, and an inner node needs depth 1
    const std::int32_t v =
        leafAfter(position, packedLines_, 0, sign * position.lead * 100, sign).value;
    return v >= beta ? beta : std::max(alpha, v);
}

// A node with two lines left, at depth 1 or more. The quicksort of two puts the second first
// only when its key is smaller; the reply to either move is a node with one line left.
template <bool kSpans>
std::int32_t Searcher::searchTwoLines(const PackedPosition& position, std::int32_t depth,
                                      std::int32_t alpha, std::int32_t beta) {
    const std::int32_t sign = position.aiToMove ? 1 : -1;
    if (stopped())
        return stoppedLeaf<kSpans>(position);
    const PackedLines& lines = packedLines_;
    const std::int32_t categories[2] = {categoryAt(position, lines, 0),
                                        categoryAt(position, lines, 1)};
    const std::int32_t first = categories[1] < categories[0] ? 1 : 0;
    std::int32_t settled = 1;
    auto result = [&](std::int32_t value) {
        if constexpr (kSpans)
            settledDepth_ = settled;
        return value;
    };
    for (const std::int32_t slot : {first, 1 - first}) {
        ++nodeCount;
        std::int32_t v = 0;
        if (depth == 1 && categories[slot] >= 2) {
            ++leafCount;
            settled = rules::kUnsettled;
            v = leafAfter(position, lines, slot, sign * position.lead * 100, sign).value;
        } else {
            std::int32_t won = 0;
            const PackedPosition next = position.after(lines, slot, won);
            v = won > 0 ? searchLastLine<kSpans>(next, alpha, beta)
                        : -searchLastLine<kSpans>(next, -beta, -alpha);
            settled = std::max(settled, rules::settledAbove(settledDepth_, won > 0));
        }
        if (v >= beta)
            return result(beta);
        alpha = std::max(alpha, v);
    }
    return result(alpha);
}

// The reply to a move of a packed node, searched by the function for its number of lines,
// and its value for the side that made the move. A capture keeps the move, at the same depth
// and window.
template <bool kSpans>
[[gnu::always_inline]] inline std::int32_t
Searcher::searchPackedReply(const PackedPosition& next, bool capture, std::int32_t depth,
                            std::int32_t alpha, std::int32_t beta) {
    if (next.count == 1)
        return capture ? searchLastLine<kSpans>(next, alpha, beta)
                       : -searchLastLine<kSpans>(next, -beta, -alpha);
    if (next.count == 2)
        return capture ? searchTwoLines<kSpans>(next, depth, alpha, beta)
                       : -searchTwoLines<kSpans>(next, depth - 1, -beta, -alpha);
    return capture ? searchPacked<kSpans>(next, depth, alpha, beta)
                   : -searchPacked<kSpans>(next, depth - 1, -beta, -alpha);
}

// Step for step the search of searchNode(), never asking the table: the same leaves, the
// same order of moves (the free lines packed with their slots instead of their indices), the
// same counters. A node is copied, changed and handed down instead of played and taken back.
template <bool kSpans>
std::int32_t Searcher::searchPacked(const PackedPosition& position, std::int32_t depth,
                                    std::int32_t alpha, std::int32_t beta) {
    const std::int32_t sign = position.aiToMove ? 1 : -1;
    const std::int32_t n = position.count;
    // Packed nodes are inner nodes, a line or more left and a ply or more to go: searchNode()
    // packs only those, and a reply that would be a leaf is worked out in place.
    assert(depth >= 1 && n >= 1);
    if (stopped())
        return stoppedLeaf<kSpans>(position);

    const PackedLines& lines = packedLines_;
    const std::int32_t lead = sign * position.lead * 100;
    std::int32_t settled = 1; // an inner node needs depth 1 at least
    auto result = [&](std::int32_t value) {
        if constexpr (kSpans)
            settledDepth_ = settled;
        return value;
    };
    // The value of the move of a packed entry for the side to move.
    auto valueOf = [&](std::int32_t entry) __attribute__((always_inline)) {
        const std::int32_t slot = MoveOrder::index(entry);
        ++nodeCount;
        if (n == 1 || (depth == 1 && MoveOrder::category(entry) >= 2)) {
            const PackedLeaf leaf = leafAfter(position, lines, slot, lead, sign);
            ++leafCount;
            settled = std::max(settled,
                               rules::settledAbove(rules::leafSettledDepth(n - 1), leaf.capture));
            return leaf.value;
        }
        std::int32_t won = 0;
        const PackedPosition next = position.after(lines, slot, won);
        const std::int32_t v = searchPackedReply<kSpans>(next, won > 0, depth, alpha, beta);
        settled = std::max(settled, rules::settledAbove(settledDepth_, won > 0));
        return v;
    };

    // Step 1. In most nodes a quad is open for capture, and a capture comes first. It is tried
    // before the other lines are looked at.
    std::int32_t firstTried = 0; // the slot of the line tried first, plus 1
    std::int32_t captures = 0;
    if (const std::uint64_t open = PackedLines::openFields(position.sides)) {
        const FirstCapture first = firstCapture(position, lines, open);
        captures = first.captures;
        const std::int32_t v = valueOf(MoveOrder::pack(first.category, first.slot));
        if (v >= beta)
            return result(beta);
        alpha = std::max(alpha, v);
        firstTried = first.slot + 1;
    }

    // Step 2. At depth 1 the moves after the captures, which come first in the order, are
    // leaves worth at most two more than the board as it stands (a line moves the chains
    // counter by two at most). Once alpha is there, they cannot change the result and are only
    // counted.
    const bool leavesLast = depth == 1 && n > 1;
    const std::int32_t quietMost = rules::quietLeafBound(lead, sign, position.chains);
    auto countQuiet = [&](std::int32_t tried) {
        nodeCount += n - tried;
        leafCount += n - tried;
        settled = rules::kUnsettled;
    };
    const std::int32_t tried = firstTried != 0 ? 1 : 0;
    if (leavesLast && captures == tried && alpha >= quietMost) {
        countQuiet(tried);
        return result(alpha);
    }

    // Step 3. The other moves in searchNode()'s order, the first line skipped if it was tried.
    std::int32_t entries[PackedLines::kMaxLines];
    MoveOrder order(entries, n, packEntries(position, lines, entries));
    if (firstTried != 0) {
        [[maybe_unused]] const std::int32_t again = MoveOrder::index(order.next());
        assert(again == firstTried - 1);
    }
    for (std::int32_t k = tried; k < n; ++k) {
        if (leavesLast && k == captures && alpha >= quietMost) {
            countQuiet(k);
            break;
        }
        const std::int32_t v = valueOf(order.next());
        if (v >= beta)
            return result(beta);
        alpha = std::max(alpha, v);
    }
    return result(alpha);
}

template std::int32_t Searcher::searchPacked<true>(const PackedPosition&, std::int32_t,
                                                   std::int32_t, std::int32_t);
template std::int32_t Searcher::searchPacked<false>(const PackedPosition&, std::int32_t,
                                                    std::int32_t, std::int32_t);

} // namespace lattix
