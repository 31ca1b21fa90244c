#pragma once

#include <cstdint>

namespace lattix {

// A table's size in MiB: each table takes the largest power of two of its buckets that fits.
constexpr std::int32_t kMinTableMebibytes = 1;
constexpr std::int32_t kMaxTableMebibytes = 65536;
// An engine's table when nothing else is asked for (SearchSettings).
constexpr std::int32_t kDefaultTableMebibytes = 256;

// What a table setting (--table-mib) may hold besides a size in MiB.
constexpr std::int32_t kNoTable = 0;        // no table at all: the search without it, alone
constexpr std::int32_t kTableForBoard = -1; // sized by memoryPlan() for each board searched
// The exact solver's alone (MemoryPlan::solverMebibytes): from kSolverStartMebibytes, grown as
// a solve needs it up to solverMostMebibytes().
constexpr std::int32_t kTableByNeed = -2;
constexpr std::int32_t kSolverStartMebibytes = 16;

// What an engine is built for, which decides its tables.
enum class MemoryPurpose {
    // The game's engine: the computer's turns, the window's hints (the computer's engine on a
    // copy of the position) and lattix-analyse --bench, which searches as the game does.
    Game,
    // The window's review: an engine of its own beside the game's.
    Review,
    // lattix-analyse on one board: its search, --moves short of the end and --review.
    Analysis,
    // lattix-analyse where the solver answers alone: --solve, and --moves to the end.
    AnalysisSolve,
};

// What each table of an engine gets. Without the exact endgame the search has every thread.
struct MemoryPlan {
    // The search's table for the board, or kNoTable: none.
    std::int32_t searchMebibytes = kNoTable;
    // The exact solver's that values every move to the end (Searcher::solver()): the hint's,
    // the review's, --solve's; kTableByNeed for one grown as a solve needs it.
    std::int32_t solverMebibytes = kMinTableMebibytes;
    std::int32_t searchThreads = 1;
    // With the exact endgame, the solver beside the search (ai/solver/exact_endgame.h): its threads
    // and its table; 0 without.
    std::int32_t endgameThreads = 0;
    std::int32_t endgameSolverMebibytes = 0;
    bool operator==(const MemoryPlan&) const = default;
};

// Every table of an engine built for purpose, for a board of boardSize dots, with threads
// threads (at least 1), the table setting tableSetting (a size from kMinTableMebibytes to
// kMaxTableMebibytes, kTableForBoard or kNoTable) and with or without the exact endgame. The
// rule and the measurements behind it are in docs/engine.md ("The table's size and memory").
MemoryPlan memoryPlan(MemoryPurpose purpose, std::int32_t boardSize, std::int32_t threads,
                      std::int32_t tableSetting, bool exactEndgame);

// The most a solver's table grown by need takes: a quarter of the machine's physical memory, a
// power of two, from kSolverStartMebibytes to kMaxTableMebibytes.
std::int32_t solverMostMebibytes();

// The sizes that the game's search table takes by default, from the smallest board on one thread
// to the largest board on any number of threads: for the programs' help.
struct TableSizeRange {
    std::int32_t least;
    std::int32_t most;
};
TableSizeRange defaultTableSizes();

} // namespace lattix
