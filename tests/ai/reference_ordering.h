#pragma once

// The move ordering written out plainly, step by step, as the yardstick for the engine's
// ordering: the key by its table, and the quicksort with its first-element pivot, its
// exchange of strictly smaller keys and its two recursive calls. Its permutation of equal keys
// is the one that decides which of equally good moves the computer plays, so any faster
// ordering must reproduce it exactly. Deliberately unoptimised.

#include <cstdint>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/lines_and_quads.h"

namespace lattix::reference {

// Category by the drawn sides a, b of the line's two quads (an absent quad counts 0).
inline constexpr std::int32_t kCategory[4][4] = {
    {2, 3, 5, 1},
    {3, 3, 5, 1},
    {5, 5, 4, 1},
    {1, 1, 1, 0},
};
inline constexpr std::int32_t kDrawnCategory = 100;

inline std::int32_t orderScore(const Line& line) {
    if (line.owner != 0)
        return line.base + kDrawnCategory;
    const std::int32_t a = line.neighbours[0] ? line.neighbours[0]->sideCount() : 0;
    const std::int32_t b = line.neighbours[1] ? line.neighbours[1]->sideCount() : 0;
    return line.base + kCategory[a][b];
}

struct Split {
    std::int32_t leftHi;
    std::int32_t rightLo;
};

// lo < hi.
inline Split partition(Line** array, std::int32_t lo, std::int32_t hi) {
    Line* const pivot = array[lo];
    std::int32_t i = lo + 1;
    for (std::int32_t q = lo + 1; q <= hi; ++q) {
        if (reference::orderScore(*array[q]) < reference::orderScore(*pivot)) {
            std::swap(array[q], array[i]);
            i = i + 1;
        }
    }
    array[lo] = array[i - 1];
    array[i - 1] = pivot;
    return {i - 2, i};
}

inline void quickSort(Line** array, std::int32_t lo, std::int32_t hi) {
    if (lo >= hi)
        return;
    const Split split = partition(array, lo, hi);
    quickSort(array, lo, split.leftHi);
    quickSort(array, split.rightLo, hi);
}

inline void sortByOrder(Line** array, std::int32_t n) {
    quickSort(array, 0, n - 1);
}

// The board's free lines in search order, by the steps above.
inline std::vector<std::int32_t> orderedMoves(const Board& board) {
    std::vector<Line*> scratch(board.freeLines().begin(), board.freeLines().end());
    sortByOrder(scratch.data(), std::int32_t(scratch.size()));
    std::vector<std::int32_t> out;
    for (const Line* line : scratch)
        out.push_back(line->index);
    return out;
}

} // namespace lattix::reference
