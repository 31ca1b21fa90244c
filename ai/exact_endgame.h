#pragma once

#include <cstdint>
#include <memory>

#include "ai/engine.h"

namespace lattix {

class Board;
class Searcher;

// The exact solver beside the computer's deepening, for SearchSettings::exactEndgame: while
// the search's iterations run on their threads, the solver works on the same position on
// threads of its own, with a copy of the board, under the same time limit. When it proves
// the result in time, the move is its first best one in the search's order, and the search
// stops there; otherwise the search's own result stands, and the solver stops with it (its
// time, its depth or a stop). The search's iterations are those it would run alone: only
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

    // search.think() with the solver beside it on the position of search's board, whose
    // search.board and aiPlayer are set; returns what search.think() returns.
    std::int32_t think(Searcher& search, std::int32_t maxDepth, std::int32_t timeMs,
                       const IterationObserver& observer, Proof& proof);

    void stop();
    void clearStop();
    void halt();
    std::int32_t threadCount() const;

  private:
    std::unique_ptr<Searcher> solving_; // its threads and its solver
    std::unique_ptr<Board> board_;      // the position being solved, the solver's own copy
};

} // namespace lattix
