#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "ai/solver/solver_board.h"
#include "ai/solver/solver_growth.h"
#include "ai/solver/solver_table.h"
#include "ai/threads/search_state.h"

namespace lattix {

// One thread's exact search: alpha-beta in negamax form over the quads still to win, net, for
// the side to move, on a position of its own, with the table that all threads share.
//
// A value here is in quads, not hundredths, and leaves out the score so far: at the depth of
// every line left each leaf of the plain search is the full board, where no quad has two sides
// drawn, so the plain search's value there is 100 times the final margin, and the final margin
// is the lead so far plus this value.
//
// What keeps the values exact while the tree shrinks (ai/solver/solver_rules.h gives the proofs):
// a quad open for capture whose capture is always as good as any move is taken at once; when
// quads are open for capture, the quiet moves that are worse than a capture are not tried;
// positions are keyed by their lines up to the board's symmetries and to which of a corner's
// two edge lines is drawn.
// Aligned to its own cache lines: each thread writes its own at every node.
class alignas(64) SolverSearch {
  public:
    SolverSearch(const SolverGeometry& geometry, SolverTable& table);

    SolverPosition& position() { return position_; }
    // What it looks at every so many nodes: either state stopped, or done set, stops it; with
    // growth, a full table makes it wait there until the table has grown.
    void watch(const StopFlag* first, const StopFlag* second, const std::atomic<bool>* done,
               SolverGrowth* growth = nullptr) {
        watched_ = {first, second};
        done_ = done;
        growth_ = growth;
        stopped_ = false;
    }
    // Another order of the quiet moves near the root, for a thread that helps another with the
    // same position: 0 is the usual one.
    void vary(std::int32_t variant) { variant_ = variant; }
    bool stopped() const { return stopped_; }
    std::int64_t nodeCount() const { return nodes_; }
    void resetCount() { nodes_ = 0; }
    // Counts in the table the entries it turned away since it last did: at each look at the
    // stop, and after each solve, so that none is left over for a solve on a released table.
    void countTurnedAway();

    // The exact value of the position, found by windows of width one about guess; none once
    // the stop came.
    std::optional<std::int32_t> exactValue(std::int32_t guess);
    // The value nearest guess that the position can have: within the quads left, and of their
    // parity. exactValue()'s first window is about it.
    std::int32_t possibleValue(std::int32_t guess) const;

    // Fail-soft: the value when it lies strictly inside the window; otherwise a bound beyond
    // the window on the side where the value lies. Meaningless once stopped().
    std::int32_t search(std::int32_t alpha, std::int32_t beta);

  private:
    // Where the search of a node's moves stands.
    struct MoveLoop {
        std::int32_t low; // alpha, as the moves raise it
        std::int32_t beta;
        std::int32_t best;
        std::int32_t bestMove;
    };
    std::int32_t searchChoices(std::int32_t alpha, std::int32_t beta);
    void searchMoves(const std::uint8_t* moves, std::int32_t count, MoveLoop& loop);
    std::int32_t takeSafeCaptures();
    std::int32_t safeCapture() const;
    std::int32_t captureChoices(std::uint8_t* moves) const;
    std::uint64_t handingLines() const;
    std::int32_t safeMoves(std::uint8_t* moves, std::int32_t tableMove) const;
    void searchSacrifices(std::uint8_t* moves, std::int32_t tableMove, MoveLoop& loop);
    std::int32_t sacrifices(std::uint8_t* moves, std::uint8_t* handed,
                            std::int32_t tableMove) const;
    std::int32_t chainBeyond(std::int32_t line, std::int32_t quad, std::uint64_t& counted) const;
    bool pollStop();

    SolverPosition position_;
    SolverTable& table_;
    std::array<const StopFlag*, 2> watched_{};
    const std::atomic<bool>* done_ = nullptr;
    SolverGrowth* growth_ = nullptr;
    std::int32_t variant_ = 0;
    // Nothing of another thread's search on its last cache line.
    [[maybe_unused]] std::array<std::uint8_t, 64> padding_{};
    bool stopped_ = false;
    std::int64_t nodes_ = 0;
    std::int64_t turnedAway_ = 0; // entries the table turned away, not yet counted there
    // The lines that takeSafeCaptures() drew, for search() to take back.
    std::array<std::uint8_t, SolverGeometry::kMaxLines> taken_{};
    std::int32_t takenCount_ = 0;
};

} // namespace lattix
