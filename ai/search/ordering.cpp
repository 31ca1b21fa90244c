#include "ai/search/ordering.h"

#include "board/failure.h"

namespace lattix {

namespace {

constexpr std::int32_t kDrawnCategory = 100;

int sidesOf(const Quad* quad) {
    return quad ? quad->sideCount() : 0;
}

} // namespace

std::int32_t orderScore(const Line& line) {
    if (line.isDrawn())
        return line.base + kDrawnCategory;
    return line.base + kCategory[sidesOf(line.neighbours[0])][sidesOf(line.neighbours[1])];
}

// The keys come from the board's quad side counts; all lines share one base, which leaves
// the order alone. The lines are put in order in out itself, so the board needs no scratch
// array for it.
void orderedMoves(Board& board, std::int32_t* out, std::int32_t limit) {
    const std::int32_t count = board.freeCount();
    if (limit < count)
        throw Failure(kOutOfMemory);
    if (count == 0)
        return;
    // The order hands out each line from its final place, except the first: that is found
    // before any entry moves, and its place is written last.
    MoveOrder order(board, out);
    const std::int32_t first = MoveOrder::index(order.next());
    for (std::int32_t k = 1; k < count; ++k)
        out[k] = MoveOrder::index(order.next());
    out[0] = first;
}

} // namespace lattix
