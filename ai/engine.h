#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/memory_plan.h"
#include "ai/zeroed_memory.h"
#include "board/geometry.h"

// The computer opponent as the game and the programs see it: how it is built, what a think
// gives back, and how to stop it. What it searches with, the table, the threads' shared
// state, the packed search and the move order, stays behind it (ai/searcher.h).
namespace lattix {

class Board;
class ExactEndgame;
class Searcher;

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
    // The exact solver's table (ai/solver.h), taken when it is first needed, as it is first
    // used; 0: memoryPlan()'s. The exact endgame gives its solver's this way.
    std::int32_t solverTableMebibytes = 0;
    // Whether think() runs the exact solver beside its iterations (ai/exact_endgame.h), on its
    // share of the threads and the table, and plays the solver's move when the proof comes in
    // time. A searcher built with it takes the search's share.
    bool exactEndgame = false;
    // What the engine is for, which decides its tables.
    MemoryPurpose purpose = MemoryPurpose::Game;
    // The board whose table is taken when the engine is built; a larger board takes a larger
    // one before its first search, as the plan gives it.
    std::int32_t boardSize = geometry::kMinSize;
};

// memoryPlan() for an engine of settings, for a board of boardSize dots.
MemoryPlan memoryPlan(const SearchSettings& settings, std::int32_t boardSize);

// The hardware threads that this thread may run on, at least 1.
std::int32_t hardwareThreads();

// The search of lattix and lattix-analyse: threads 0 stands for hardwareThreads(), and the
// table is backed before a search, so that none of its time limit goes on that.
SearchSettings programSearchSettings(std::int32_t threads, std::int32_t tableMebibytes);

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
};

// The value of every move of a position at one depth.
struct MoveValues {
    // Known values first, best first, equal values in the order the search tries the moves;
    // then the moves whose search the time cut short, in that same order.
    std::vector<MoveValue> moves;
    std::int32_t depth = 0;
    // Summed over every search the analysis ran.
    std::int64_t leafCount = 0;
    std::int64_t nodeCount = 0;
    std::int32_t elapsed = 0; // milliseconds

    bool complete() const { return moves.empty() || moves.back().known; }
    // How many moves share the best value: the moves that keep it. 0 when none is known.
    std::int32_t bestCount() const;
};

// The computer's engine: a fail-hard alpha-beta search, played in place on the board it is
// given, deepened under a depth and a time limit.
//
// Threads: think() and valueEveryMove() run on one thread at a time; stop(), halt() and
// clearStop() as each says.
class Engine {
  public:
    explicit Engine(const SearchSettings& settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Iterative deepening from depth 1 to maxDepth under a time limit in milliseconds, for
    // the computer playing aiPlayer (0 or 1), on board, which it plays on and leaves as it
    // was. observer, if set, hears of every completed iteration.
    ThinkResult think(Board& board, std::int32_t aiPlayer, std::int32_t maxDepth,
                      std::int32_t timeMs, const IterationObserver& observer = {});

    // Every free line of board searched on its own to depth (≥ 1), all within timeMs
    // together: each value the exact value that the search gives that move at depth.
    MoveValues valueEveryMove(Board& board, std::int32_t aiPlayer, std::int32_t depth,
                              std::int32_t timeMs);

    // From any thread: the running search unwinds at once, its iteration is dropped. Made
    // while nothing searches, the stop is kept for the next search, which then searches
    // nothing.
    void stop();
    // Forgets a stop that no search has seen, for the start of a computer's turn. Only while
    // nothing searches.
    void clearStop();
    // From any thread: stops the running search and makes every later one return at once.
    // For shutting down while a search may be running.
    void halt();

    // Whether think() searches with its table; without, it makes exactly the moves, leaves
    // and counts of the plain rules, on one thread. Only while nothing searches.
    void useTable(bool use);
    // Forgets every stored result. Only while nothing searches.
    void clearTable();
    // Switches SearchSettings::exactEndgame. The search is built anew for its share of the
    // threads and the table, its stored results gone; whether it searches with its table
    // stays. Only while nothing searches, and not after halt().
    void useExactEndgame(bool use);
    bool exactEndgame() const { return exact_ != nullptr; }

    // The threads that think() runs on: the search's, and with the exact endgame the solver's
    // beside them.
    std::int32_t threadCount() const;
    // Whether a think() with a time limit runs now, its timer armed.
    bool timing() const;
    // For tests, which include ai/searcher.h: the engine's insides.
    const Searcher& searcher() const { return *searcher_; }

  private:
    void build(const SearchSettings& settings);

    SearchSettings settings_; // as built, exactEndgame as switched last
    std::unique_ptr<Searcher> searcher_;
    std::unique_ptr<ExactEndgame> exact_; // null unless SearchSettings::exactEndgame
};

} // namespace lattix
