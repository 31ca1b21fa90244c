#pragma once

#include <cstdint>
#include <memory>

#include "ai/search/search_types.h"

// The computer opponent as the game and the programs see it: how it is built, what a think
// gives back, and how to stop it. What it searches with, the table, the threads' shared
// state, the packed search and the move order, stays behind it (ai/search/searcher.h).
namespace lattix {

class Board;
class ExactEndgame;
class SearchPool;
class Searcher;
class Solver;

// memoryPlan() for an engine of settings, for a board of boardSize dots.
MemoryPlan memoryPlan(const SearchSettings& settings, std::int32_t boardSize);

// The hardware threads that this thread may run on, at least 1.
std::int32_t hardwareThreads();

// The most threads that an engine searches on: kThreadsPerProcessor for each hardware thread.
// More search no faster, for the processors run them in turn, while each takes its memory and
// its part of every search's start, which the time limit counts (docs/engine.md, "Threads").
inline constexpr std::int32_t kThreadsPerProcessor = 2;
std::int32_t maxSearchThreads();
// threads, at most maxSearchThreads().
std::int32_t cappedThreads(std::int32_t threads);

// The search of lattix and lattix-analyse: threads 0 stands for hardwareThreads(), more than
// maxSearchThreads() for that many, and the table is backed before a search, so that none of
// its time limit goes on that.
SearchSettings programSearchSettings(std::int32_t threads, std::int32_t tableMebibytes);

// The computer's engine: a fail-hard alpha-beta search, played in place on the board it is
// given, deepened under a depth and a time limit.
//
// Threads: think() and valueEveryMove() run on one thread at a time; stop(), halt() and
// clearStop() as each says. It searches on at most maxSearchThreads() threads, whatever its
// settings ask.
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
    // The same at the depth of every line left for the side to move, for the best value, the
    // moves that keep it and exactLine's value alone (−1: none): on a board that the exact
    // solver takes, every other move is only proven below the best (MoveValue::belowBest),
    // which takes less work.
    MoveValues valueBestMoves(Board& board, std::int32_t timeMs, std::int32_t exactLine);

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
    // Gives the exact solver's table's memory back to the system, its results gone: for a
    // window between its hints and reviews. Only while nothing searches.
    void releaseSolverMemory();
    // The same for the search's table too: for an engine that searches only now and then, as
    // the window's review does. Only while nothing searches.
    void releaseMemory();
    // Switches SearchSettings::exactEndgame. The search is built anew for its share of the
    // threads and the table, its stored results gone; whether it searches with its table
    // stays. Only while nothing searches, and not after halt().
    void useExactEndgame(bool use);
    bool exactEndgame() const { return exact_ != nullptr; }

    // The threads that think() runs on: the search's, and with the exact endgame the solver's
    // beside them. Under a process limit the engine runs on the threads that the system gave
    // it, the calling thread at least: threadsNotStarted() more were asked for.
    std::int32_t threadCount() const;
    std::int32_t threadsNotStarted() const;
    // Whether a think() with a time limit runs now, its timer armed.
    bool timing() const;
    // For tests, which include ai/search/searcher.h: the engine's insides.
    const Searcher& searcher() const { return *searcher_; }

  private:
    void build(const SearchSettings& settings);
    Solver& solver();

    SearchSettings settings_; // as built, exactEndgame as switched last
    // Declared before what runs on it, so that it outlives them.
    std::unique_ptr<SearchPool> pool_;
    std::unique_ptr<Searcher> searcher_;
    std::unique_ptr<Solver> solver_; // null until valueEveryMove() first needs it
    std::int32_t solverMebibytes_ = 0;
    std::unique_ptr<ExactEndgame> exact_; // null unless SearchSettings::exactEndgame
};

} // namespace lattix
