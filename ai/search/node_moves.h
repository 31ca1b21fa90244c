#pragma once

#include <cstdint>
#include <optional>

#include "ai/search/first_moves.h"
#include "ai/search/ordering.h"
#include "board/board.h"

namespace lattix {

// Where a node's moves come from: the moves tried first, then the order's, less those. The
// order is built only once the moves tried first are through: most nodes with a move from
// the table are cut off by it and never need the others sorted. The state stays with the
// caller, in its own variables (the order, the entries it has handed out), where the
// compiler keeps it in registers across the whole move loop.
struct NodeMoves {
    const Board& board;
    std::int32_t* slice; // the node's own place in the move stack, where the order sorts
    const FirstMoves& firsts;
    std::optional<MoveOrder>& order; // empty until the order is needed
    // Entries that the order has handed out. From the second on, their slots in the slice
    // are not read again: the caller may keep entries of its own there.
    std::int32_t& handed;

    // Move k's entry, k = 0, 1, … in turn. Where the order hands out a move tried first, it
    // is skipped there and reached(k) is called: move k comes after it in order.
    template <typename Reached>
    [[gnu::always_inline]] std::int32_t at(std::int32_t k, Reached reached) const {
        if (k < firsts.count())
            return firsts[k];
        for (;;) {
            if (!order)
                order.emplace(board, slice);
            const std::int32_t entry = order->next();
            ++handed;
            if (!firsts.holds(MoveOrder::index(entry)))
                return entry;
            reached(k);
        }
    }
    [[gnu::always_inline]] std::int32_t at(std::int32_t k) const {
        return at(k, [](std::int32_t) {});
    }
};

} // namespace lattix
