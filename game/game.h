#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ai/engine.h"
#include "board/board.h"
#include "game/game_record.h"
#include "game/hint.h"
#include "game/refusal.h"
#include "game/window_services.h"

namespace lattix {

// What a paint shows, taken from one consistent state: the snapshot board, the status line,
// the line played last in the game (−1 before the first move) and, for the debug labels, the
// search's ordering key of each line of the snapshot (orderScore), by line index.
struct Display {
    const Board& view;
    std::string_view status;
    std::int32_t lastMove;
    std::span<const std::int32_t> orderKeys;
};

// The score, the side to move and the lines left of the position that the display shows,
// taken with it.
struct Standing {
    std::int32_t scores[2] = {0, 0};
    std::int32_t toMove = 0; // player index, 0 or 1
    std::int32_t freeLines = 0;
};

// The game being played: the board, its display snapshot, the engine and the status line.
// It carries out the user's commands on the window's thread and plays the computer's turn on
// a thread of its own.
//
// Threads: while thinking() is true the computer's thread alone changes the board and the
// engine; the window's thread only stops the search, empties the status and toggles debug.
// The snapshot, the status and the highlighted last move are read and written under one
// mutex, which is never held during a search.
class Game {
  public:
    // Starts a game of 4 × 4 dots; settings are the engine's threads and table size.
    explicit Game(WindowServices& window, const SearchSettings& settings = {});
    // Halts the engine and waits for the computer's turn to end. That turn may still call
    // the window's services meanwhile (see WindowServices).
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The user's commands, on the window's thread. Each says why it did nothing, if it did not.
    // 2..26 dots per side; other sizes change nothing but the status line: badSize.
    Refusal newGame(std::int32_t size);
    // A move text as typed, played for the side to move: noLine or drawnLine when it names no
    // free line, and nothing changes. When the move was played and leaves the computer's side
    // to move, the computer's turn may be refused as startAi() says.
    Refusal humanMove(std::string_view text);
    void undoMove();
    // The computer takes the side to move and plays it from now on. The depth and time fields
    // are read first: when they allow no search (searchLimitsRefusal), the turn does not start
    // and nothing changes.
    Refusal startAi();
    // The computer plays side (player index 0 or 1; −1: neither) from now on, as if "Ai Do
    // Move" had been pressed when that side was to move: its turn starts now if side is to
    // move, with startAi()'s refusals; on a finished game the result is worded anew. Nothing
    // changes while the computer thinks: thinking.
    Refusal letComputerPlay(std::int32_t side);

    // A new game of the record's size with its moves played in order, the move list filled;
    // the side to move is the one the moves leave. The record is one that readRecord() gave,
    // its moves checked. Nothing happens while the computer thinks.
    void openGame(const GameRecord& record);
    // Shows the position of record after its first moveCount moves: by undoing moves while the
    // game stands on the record's line at or past that position, else by opening the record up
    // to there. Nothing happens while the computer thinks, nor for a moveCount outside 0 to the
    // record's length: false then.
    bool goBackTo(const GameRecord& record, std::int32_t moveCount);
    // Every new game, move and undo from now on is appended to record (null: none is). With
    // writeCurrent the game as it stands is written first. Not while the computer thinks.
    void recordTo(RecordWriter* record, bool writeCurrent);
    // Whether the computer plays with the exact solver beside its search, and plays its move
    // once it proves one (Engine::useExactEndgame()). A hint is ended first. Not while the
    // computer thinks: false then, and nothing changes.
    bool useExactEndgame(bool use);
    bool exactEndgame() const { return engine_.exactEndgame(); }
    // Shows text in the status line, as a message to the user.
    void showStatus(std::string text) { setStatus(std::move(text)); }

    // For closing, from any thread: the running search ends at once and every later search
    // returns at once, so the computer's turn ends after at most two quick moves. A window can
    // call it and go on serving until thinking() is false, instead of leaving it to ~Game.
    void halt();

    // Runs paint with the current display, under the display mutex. paint must not call back
    // into the game.
    void readDisplay(const std::function<void(const Display&)>& paint) const;
    Standing standing() const;

    // The hint, on the window's thread: the best move for the side to move (findHint), searched
    // with the game's engine on a copy of the position, on a thread of its own. Not while the
    // computer thinks, nor on a finished game, nor when the system gives no thread for it (a
    // process limit): false then. ready is called on the hint's thread
    // once the hint is found, and must not wait for the window's thread; takeHint() then gives
    // it. Every command that changes the position or starts the computer ends the hint first.
    bool startHint(std::int32_t maxDepth, std::int32_t timeMs, std::function<void()> ready);
    void endHint() { hint_.end(engine_); } // at once: the search stops and its thread is joined
    std::optional<Hint> takeHint() { return hint_.take(); }
    bool hinting() const { return hint_.running(); }
    // Whether hint is for the position that the game stands at: the same board, the same moves,
    // and the computer not thinking.
    bool hintApplies(const Hint& hint) const;

    std::string status() const;
    bool thinking() const { return thinking_.load(); }
    std::atomic<bool> debug{false};

    // For tests and tools. Read only while thinking() is false.
    const Board& board() const { return *board_; }
    // The game as it stands, as a record: what Save writes and the review looks at.
    GameRecord record() const { return recordOf(*board_); }
    // The side that the computer plays, −1 while it plays none.
    std::int32_t aiPlayer() const { return aiPlayer_; }
    // What the last search of the computer's last turn gave.
    const ThinkResult& lastThink() const { return lastThink_; }
    // Whether a search of the computer runs now with its time limit armed.
    bool timing() const { return engine_.timing(); }
    const Engine& engine() const { return engine_; }

  private:
    bool checkResult();
    std::optional<std::string> resultMessage() const;
    void refresh();
    void setStatus(std::string text);
    // While the record lacks an item, its fault takes the status line: after each command that
    // writes to it, over the status that the command set. Once the record has caught up, the
    // fault leaves the status line.
    void showRecordFault();
    void aiTurn();

    std::unique_ptr<Board> board_;
    std::unique_ptr<Board> view_;
    Engine engine_;
    std::int32_t aiPlayer_ = -1; // changed only while no computer turn runs
    ThinkResult lastThink_;
    std::atomic<bool> thinking_{false};
    WindowServices& window_;

    mutable std::mutex displayMutex_; // guards view_'s contents, status_, shownFault_,
                                      // shownLastMove_, shownStanding_ and shownOrderKeys_
    std::string status_;
    std::string shownFault_; // the record's fault that the status line was last given
    std::int32_t shownLastMove_ = -1;
    Standing shownStanding_;
    std::vector<std::int32_t> shownOrderKeys_; // of view_'s lines

    std::thread aiThread_;
    RecordWriter* record_ = nullptr; // changed only while no computer turn runs
    HintSearch hint_;                // searches only while no computer turn runs
};

} // namespace lattix
