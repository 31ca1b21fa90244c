#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ai/tables/memory_plan.h"
#include "ai/tables/zeroed_memory.h"
#include "board/geometry.h"

// What a search is built with and what it gives back: the words that the engine's face
// (ai/engine.h) and every room behind it share.
namespace lattix {

// How an engine is built: fixed for its lifetime.
struct SearchSettings {
    // The threads that search in think(), the calling thread included. The others search
    // moves that the calling thread shares out; it alone puts the results together, in the
    // order of the search alone.
    std::int32_t threads = 1;
    // The table setting: its MiB, or kTableForBoard: sized for each board it searches, taken
    // when a board first needs it; or kNoTable: none, the search without it, alone. What each
    // table gets of it is memoryPlan()'s.
    std::int32_t tableMebibytes = kDefaultTableMebibytes;
    // The programs' engines have the table's memory behind it before each search's time limit
    // starts; a short-lived one, which may touch a small part of it, need not.
    Backing tableBacking = Backing::OnFirstTouch;
    // The exact solver's table (ai/solver/solver.h), taken when it is first needed, as it is
    // first used; 0: memoryPlan()'s.
    std::int32_t solverTableMebibytes = 0;
    // Whether think() runs the exact solver beside its iterations (ai/solver/exact_endgame.h),
    // on its share of the threads and the table, and plays the solver's move when the proof
    // comes in time. A searcher built with it takes the search's share.
    bool exactEndgame = false;
    // What the engine is for, which decides its tables.
    MemoryPurpose purpose = MemoryPurpose::Game;
    // The board whose table is taken when the engine is built; a larger board takes a larger
    // one before its first search, as the plan gives it.
    std::int32_t boardSize = geometry::kMinSize;
};

// memoryPlan() for an engine of settings, for a board of boardSize dots.
inline MemoryPlan memoryPlan(const SearchSettings& settings, std::int32_t boardSize) {
    return memoryPlan(settings.purpose, boardSize, settings.threads, settings.tableMebibytes,
                      settings.exactEndgame);
}

// The exact solver's table of an engine of settings (Engine::valueEveryMove()): the size asked
// for it, else the plan's.
inline std::int32_t solverMebibytes(const SearchSettings& settings) {
    return settings.solverTableMebibytes > 0
               ? settings.solverTableMebibytes
               : memoryPlan(settings, settings.boardSize).solverMebibytes;
}

// What one completed iteration of think() found, for whoever watches the deepening.
struct Iteration {
    std::int32_t depth;
    std::int32_t bestMove;
    std::int32_t value; // what the search returned at the root
    std::int32_t lastValue;
    std::int64_t leafCount;
    std::int64_t nodeCount;
    std::int32_t elapsed; // milliseconds since think() began
};
using IterationObserver = std::function<void(const Iteration&)>;

// What a think() gives back. Values are in hundredths of a quad, seen from the player to
// move: 100 per quad of lead for the computer's side plus 1 for every quad with exactly two
// sides drawn.
struct ThinkResult {
    std::int32_t bestMove = 0;  // of the deepest iteration that ran to its end; 0 when none did
    std::int32_t value = 0;     // that iteration's root value
    std::int32_t lastValue = 0; // the value of the root's last move in search order ("a:")
    std::int32_t depth = 0;     // of the iteration started last ("d:")
    // Leaf evaluations and moves tried by every thread in all iterations, the interrupted one
    // included ("l:", "n:").
    std::int64_t leafCount = 0;
    std::int64_t nodeCount = 0;
    std::int32_t elapsed = 0; // milliseconds ("t:")
    // With SearchSettings::exactEndgame: whether the solver proved the result in time; then
    // bestMove is its first best move in the search's order, and margin the final margin for
    // the side to move, the quads won already included.
    bool solved = false;
    std::int32_t margin = 0;
};

// One free line of an analysed position and what it is worth to the side to move.
struct MoveValue {
    std::int32_t line = 0;
    std::int32_t value = 0; // meaningful only when known
    bool known = false;     // false when the time limit cut its search short
    // Not known, but proven worth less than the best move: a solve of the best moves alone
    // (Engine::valueBestMoves()) leaves the others so.
    bool belowBest = false;
};

// The value of every move of a position at one depth.
struct MoveValues {
    // Known values first, best first, equal values in the order the search tries the moves;
    // then the moves known only to be below the best, then those whose search the time cut
    // short, each in that same order.
    std::vector<MoveValue> moves;
    std::int32_t depth = 0;
    // Summed over every search the analysis ran.
    std::int64_t leafCount = 0;
    std::int64_t nodeCount = 0;
    std::int32_t elapsed = 0; // milliseconds

    bool complete() const { return moves.empty() || moves.back().known; }
    // Whether the best value and every move that keeps it are known: complete, or every move
    // not known is below the best.
    bool bestKnown() const { return moves.empty() || moves.back().known || moves.back().belowBest; }
    // How many moves share the best value: the moves that keep it. 0 when none is known.
    std::int32_t bestCount() const;
};

} // namespace lattix
