#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "board/board.h"
#include "game/game_record.h"

// The review of a game: how much each move gave away, by the engine's value of every move of
// the position it was played from. lattix-analyse --review prints it; the window's review
// dialog shows it.
namespace lattix {

// The time a review gives each position unless told otherwise, in milliseconds.
inline constexpr std::int32_t kReviewTimeMs = 2000;

// How far the numbers of a reviewed move can be trusted.
enum class Certainty {
    exact,    // the position was searched to the end of the game
    estimate, // the deepest search that finished in the time: its values at its horizon
    unknown,  // not even a search of depth 1 finished
};

// One move of a game and what the engine found of the position it was played from. Margins
// are in hundredths of a box, the engine's unit, from the view of the player who moved, with
// best play from there (a capture keeps the move, so "after" is the mover's margin whether it
// captured or not): exact ones are whole boxes; an estimate is the search's value at its
// horizon, the boxes won by then and a few hundredths for the chains. The review shows them
// in whole boxes (boxesBefore(), boxesAfter(), boxesLost()), an estimate's rounded.
struct MoveReview {
    std::int32_t ply = 0;    // from 1
    std::int32_t player = 0; // who moved: 1 or 2
    std::int32_t line = 0;
    std::string move; // the line's text
    Certainty certainty = Certainty::unknown;
    std::int32_t depth = 0;        // of the search that the numbers come from; 0 when unknown
    std::int32_t before = 0;       // the margin the mover could have had: the best move's
    std::int32_t after = 0;        // the margin that the move played keeps
    std::vector<std::string> best; // the moves that keep "before", in the search's order

    bool known() const { return certainty != Certainty::unknown; }
    std::int32_t loss() const { return before - after; } // only when known; never below 0
    // The margins and the loss in whole boxes; the loss is that of the rounded margins, so that
    // the three numbers shown agree. Only when known; the loss is never below 0.
    std::int32_t boxesBefore() const;
    std::int32_t boxesAfter() const;
    std::int32_t boxesLost() const { return boxesBefore() - boxesAfter(); }
    // A move that gave away a box or more: every loss of an exact move, and of an estimate one
    // that the chains alone do not make.
    bool error() const { return known() && boxesLost() >= 1; }
};

// What one player's moves gave away.
struct PlayerSummary {
    std::int32_t player = 0; // 1 or 2
    std::int32_t moves = 0;
    std::int32_t errors = 0;    // moves that gave away a box or more
    std::int32_t givenAway = 0; // the losses summed, in whole boxes (boxesLost)
    std::int32_t estimated = 0; // moves whose numbers are estimates
    std::int32_t unknown = 0;   // moves with no numbers, left out of errors and givenAway
};

// The move line played from board's position (board is played on and left as it was), within
// timeMs: three quarters of it for the search to the end of the game, every move's exact value;
// when that cannot finish, what is left for searches of depth 1, 2, ..., of which the deepest
// that finishes gives the estimate. A set stopped (with a stop() of the engine to end the
// running search at once) ends it early, and its result is then not to be used.
MoveReview reviewMove(Engine& engine, Board& board, std::int32_t line, std::int32_t timeMs,
                      const std::atomic<bool>* stopped = nullptr);

// Every move of the record's game, each given to onMove (if set) as soon as it is reviewed, and
// all of them in the game's order at the end. The positions are solved from the game's end back
// to its start with one table, each finding those after it there (a later position is a subtree
// of an earlier one), and each solve may take what the solves after it left of their three
// quarters of timeMs. From the first position back that no solve finishes, to the start, each
// move gets the estimate of the last quarter of its time, in the game's order. So the review
// takes timeMs a move at most in all, and a move is exact wherever a solve that starts from the
// end could reach it. A set stopped ends the review before the next move, and drops the move
// that it cut short.
std::vector<MoveReview> reviewGame(Engine& engine, const GameRecord& record, std::int32_t timeMs,
                                   const std::function<void(const MoveReview&)>& onMove = {},
                                   const std::atomic<bool>* stopped = nullptr);

// Player 1's summary, then player 2's.
std::array<PlayerSummary, 2> summarise(std::span<const MoveReview> moves);

// "exact", "estimate" or "unknown".
const char* certaintyWord(Certainty certainty);

// Hundredths of a box rounded to whole boxes, halves away from 0: 149 is 1, 150 is 2, -150 is -2.
std::int32_t wholeBoxes(std::int32_t hundredths);

} // namespace lattix
