#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/search/search_types.h"
#include "ai/solver/solver_table.h"

namespace lattix {

class Board;
class SearchPool;
class SolverSearch;

// The exact solver: the value of every move of a position at the depth of every line left,
// each exactly what the plain search gives at that depth (100 times the final margin for the
// side to move), found by a search of its own over the quads still to win
// (ai/solver/solver_search.h). It works on the threads of a pool (SearchPool::runTask()), under the
// pool's time limit and stop, and with a table of its own, taken once when it is made: of a fixed
// size, or grown as its solves need it (kTableByNeed).
class Solver {
  public:
    Solver(std::int32_t tableMebibytes, Backing backing, std::int32_t threads);
    // With a table grown by need from startMebibytes up to mostMebibytes.
    Solver(std::int32_t startMebibytes, std::int32_t mostMebibytes, std::int32_t threads);
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Whether it can solve the position of board: up to 6 × 6 dots, two players.
    static bool fits(const Board& board);

    // valueEveryMove() at a depth of at least the lines left: the same moves in the same
    // order with the same values (ai/search/move_values.h), of board, which it leaves as it was, on
    // pool's threads, as many as it was made for at most. Its table stays warm from one solve to
    // the next on boards of one size; a board of another size releases it first.
    MoveValues valueEveryMove(SearchPool& pool, Board& board, std::int32_t depth,
                              std::int32_t timeMs);
    // Less work for the same best value, the same moves that keep it in the same order and the
    // value of exactLine (none for −1): every other move is only proven below the best
    // (MoveValue::belowBest), with one window about the best value known where it is.
    MoveValues valueBestMoves(SearchPool& pool, Board& board, std::int32_t timeMs,
                              std::int32_t exactLine);

    // Only while it does not solve.
    void clearTable() { table_.clear(); }
    // Gives the table's memory back to the system, its entries gone, a table grown by need
    // shrunk to its start. Only while it does not solve.
    void releaseTable() { table_.release(); }
    std::size_t tableByteCount() const { return table_.byteCount(); }

  private:
    friend class SolverRun;

    // What a solve must know of each move: every value, or the best ones and exactLine's.
    struct Scope {
        bool bestOnly = false;
        std::int32_t exactLine = -1;
    };
    MoveValues solve(SearchPool& pool, Board& board, std::int32_t depth, std::int32_t timeMs,
                     Scope scope);

    SolverTable table_;
    // One search per thread, made here so that solving allocates nothing; each one's
    // geometry is set up for the board being solved.
    std::vector<std::unique_ptr<SolverSearch>> searches_;
    std::int32_t searchSize_ = 0; // the board size the searches are made for
    std::int32_t threads_;
};

} // namespace lattix
