#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ai/search/search_types.h"

namespace lattix {

class Board;
class SearchPool;
class Solver;

// The exact solver beside the computer's deepening, for SearchSettings::exactEndgame: while
// the search's iterations run on their threads, the solver works on the same position on a
// pool of threads of its own, with a copy of the board, under the same time limit. When it
// proves the result in time, the move is its first best one in the search's order, and the
// search stops there; otherwise the search's own result stands, and the solver stops with it
// (its time, its depth or a stop). The search's iterations are those it would run alone: only
// fewer of them may run, when the proof comes first.
class ExactEndgame {
  public:
    // On the solver's share of settings' threads and its table (memoryPlan()).
    explicit ExactEndgame(const SearchSettings& settings);
    ~ExactEndgame();
    ExactEndgame(const ExactEndgame&) = delete;
    ExactEndgame& operator=(const ExactEndgame&) = delete;

    // What the solver proved: its first best move and the margin for the side to move.
    struct Proof {
        bool solved = false;
        std::int32_t move = 0;
        std::int32_t margin = 0;
    };

    // The search's deepening on the position of board, run on the calling thread; returns the
    // depth of the iteration started last.
    using Deepening = std::function<std::int32_t()>;
    // Runs deepen on the calling thread, on search's pool, with the solver beside it on a copy
    // of board, both under timeMs; returns what the solver proved in that time.
    Proof think(const Board& board, SearchPool& search, std::int32_t timeMs,
                const Deepening& deepen);

    void stop();
    void clearStop();
    void halt();
    std::int32_t threadCount() const;
    // The solver's threads that the system did not give (SearchPool::start()).
    std::int32_t threadsNotStarted() const;

  private:
    std::unique_ptr<SearchPool> pool_; // the solver's threads
    std::unique_ptr<Solver> solver_;
    std::unique_ptr<Board> board_; // the position being solved, the solver's own copy
};

} // namespace lattix
