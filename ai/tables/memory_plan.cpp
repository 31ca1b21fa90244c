#include "ai/tables/memory_plan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include <unistd.h>

#include "board/geometry.h"

namespace lattix {

namespace {

// The window's review: one size for its search on every board, beside the game's engine; it
// takes its pages only as its searches touch them. Its solver's table grows as the solves need
// it: the review solves the game's positions from its end back with that one table.
constexpr std::int32_t kReviewMebibytes = 64;
// lattix-analyse's solver when no size is given: a table grown as each solve needs it, so that
// a small solve stays small and a large one gets what the machine can give (docs/solver.md).
constexpr std::int32_t kAnalysisSolverMebibytes = kTableByNeed;

// The search's table for a board of boardSize dots with threads threads: the smallest that came
// within a few per cent of the fastest in the measurements of docs/engine.md ("The table's size
// and memory"), but for 5 dots with more than two threads, where the window's memory bounds
// it. Up to 3 dots every position of the whole game fits into the smallest table. A power of
// two, never smaller for a larger board or for more threads.
std::int32_t tableForBoard(std::int32_t boardSize, std::int32_t threads) {
    if (boardSize <= 3)
        return 1;
    if (threads <= 2 || boardSize == 4)
        return 32;
    return boardSize == 5 ? 64 : 256;
}

// What an engine is built with: its table setting, and a size of the solver's own (0: none).
struct Sizes {
    std::int32_t table;
    std::int32_t solver;
};

// lattix-analyse takes its table for its one board at once. Where the solver answers alone, the
// search's table is the least and a size given is the solver's.
Sizes sizesFor(MemoryPurpose purpose, std::int32_t boardSize, std::int32_t threads,
               std::int32_t setting) {
    switch (purpose) {
    case MemoryPurpose::Game:
        return {setting, 0};
    case MemoryPurpose::Review:
        return {kReviewMebibytes, kTableByNeed};
    case MemoryPurpose::Analysis:
        if (setting == kTableForBoard)
            return {tableForBoard(boardSize, threads), kAnalysisSolverMebibytes};
        return {setting, 0};
    case MemoryPurpose::AnalysisSolve:
        if (setting == kNoTable)
            return {kNoTable, 0};
        return {kMinTableMebibytes, setting == kTableForBoard ? kAnalysisSolverMebibytes : setting};
    }
    return {setting, 0};
}

std::int32_t searchTable(const Sizes& sizes, std::int32_t boardSize, std::int32_t threads) {
    return sizes.table == kTableForBoard ? tableForBoard(boardSize, threads) : sizes.table;
}

// The solver's own size, else the table's, else the rule's for the largest board: the hint
// solves under a time limit of seconds, in which the size hardly counts, its pages taken only
// as the solve first uses them, and so the window stays small on a machine of two threads.
std::int32_t solverTable(const Sizes& sizes, std::int32_t threads) {
    if (sizes.solver != 0)
        return sizes.solver;
    return sizes.table > 0 ? sizes.table : tableForBoard(geometry::kMaxSize, threads);
}

} // namespace

MemoryPlan memoryPlan(MemoryPurpose purpose, std::int32_t boardSize, std::int32_t threads,
                      std::int32_t tableSetting, bool exactEndgame) {
    const Sizes sizes = sizesFor(purpose, boardSize, threads, tableSetting);
    if (!exactEndgame)
        return {searchTable(sizes, boardSize, threads), solverTable(sizes, threads), threads, 0, 0};
    // The solver beside the search takes half the threads and half of a size, at least one of
    // each; the search the rest. A table sized for each board keeps the rule, for the threads
    // of each.
    const std::int32_t endgameThreads = std::max(1, threads / 2);
    const std::int32_t searchThreads = std::max(1, threads - endgameThreads);
    Sizes search = sizes;
    Sizes endgame = sizes;
    if (sizes.table > 0) {
        search.table = std::max(kMinTableMebibytes, sizes.table / 2);
        endgame.table = std::max(kMinTableMebibytes, sizes.table - search.table);
    }
    return {searchTable(search, boardSize, searchThreads), solverTable(search, searchThreads),
            searchThreads, endgameThreads, solverTable(endgame, endgameThreads)};
}

// A quarter: the rest for the system, the window and whatever else the machine runs, so that a
// long solve never drives it into swapping.
std::int32_t solverMostMebibytes() {
    constexpr std::int32_t kShare = 4;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageBytes <= 0)
        return kSolverStartMebibytes;
    const std::uint64_t mebibytes = std::uint64_t(pages) * std::uint64_t(pageBytes) / kShare >> 20;
    return std::int32_t(std::bit_floor(
        std::clamp<std::uint64_t>(mebibytes, kSolverStartMebibytes, kMaxTableMebibytes)));
}

TableSizeRange defaultTableSizes() {
    const auto searchTable = [](std::int32_t boardSize, std::int32_t threads) {
        return memoryPlan(MemoryPurpose::Game, boardSize, threads, kTableForBoard, false)
            .searchMebibytes;
    };
    return {searchTable(geometry::kMinSize, 1),
            searchTable(geometry::kMaxSize, std::numeric_limits<std::int32_t>::max())};
}

} // namespace lattix
