#include "ai/ordering.h"

#include <algorithm>
#include <utility>

#include "ai/move_order.h"
#include "board/failure.h"

namespace lattix {

namespace {

constexpr std::int32_t kDrawnCategory = 100;

int sidesOf(const Quad* quad) {
    return quad ? quad->sideCount() : 0;
}

// Moves every element with a key strictly below the pivot's (the range's first element) in
// front of it, in the order met; equal keys stay put. Returns the pivot's final position.
std::int32_t partition(std::span<Line*> lines, std::int32_t lo, std::int32_t hi) {
    Line* const pivot = lines[lo];
    const std::int32_t pivotKey = orderScore(*pivot);
    std::int32_t i = lo + 1;
    for (std::int32_t q = lo + 1; q <= hi; ++q) {
        if (orderScore(*lines[q]) < pivotKey) {
            std::swap(lines[q], lines[i]);
            ++i;
        }
    }
    lines[lo] = lines[i - 1];
    lines[i - 1] = pivot;
    return i - 1;
}

// The two sides of a partition are disjoint, so sorting them in any order gives the same
// permutation; recursing into the smaller one bounds the stack by log n.
void quickSort(std::span<Line*> lines, std::int32_t lo, std::int32_t hi) {
    while (lo < hi) {
        const std::int32_t p = partition(lines, lo, hi);
        if (p - lo < hi - p) {
            quickSort(lines, lo, p - 1);
            lo = p + 1;
        } else {
            quickSort(lines, p + 1, hi);
            hi = p - 1;
        }
    }
}

} // namespace

std::int32_t orderScore(const Line& line) {
    if (line.isDrawn())
        return line.base + kDrawnCategory;
    return line.base + kCategory[sidesOf(line.neighbours[0])][sidesOf(line.neighbours[1])];
}

void sortByOrder(std::span<Line*> lines) {
    quickSort(lines, 0, std::int32_t(lines.size()) - 1);
}

// The keys come from the board's quad side counts; all lines share one base, which leaves
// the order alone. The lines are put in order in out itself; the board's sortScratch is
// not needed.
void orderedMoves(Board& board, std::int32_t* out, std::int32_t limit) {
    const std::int32_t count = board.freeCount();
    if (limit < count)
        throw Failure(kOutOfMemory);
    if (count == 0)
        return;
    // The order hands out each line from its final place, except the first: that is found
    // before any entry moves, and its place is written last.
    MoveOrder order(board, out);
    const std::int32_t first = MoveOrder::line(order.next());
    for (std::int32_t k = 1; k < count; ++k)
        out[k] = MoveOrder::line(order.next());
    out[0] = first;
}

} // namespace lattix
