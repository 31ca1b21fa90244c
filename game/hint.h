#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ai/engine.h"
#include "board/board.h"
#include "game/game_record.h"

namespace lattix {

// The move that the engine advises for the side to move.
struct Hint {
    std::int32_t line = -1; // −1 when no search finished in the time
    std::string move;       // its text; empty with no line
    // Searched to the end of the game: the move keeps the best margin there is, and it is the
    // move that lattix-analyse --solve puts first.
    bool exact = false;
    std::int32_t value = 0; // for the side to move, 100 a box: the final margin when exact
    std::int32_t depth = 0; // of the search that chose it
    GameRecord position;    // the game as it stood when the hint was asked for
};

// The hint for board's position (played on and left as it was), within timeMs: three quarters
// of it for the best moves' value to the end of the game; when that cannot finish, what is left
// for the computer's own search to maxDepth, whose deepest finished iteration gives the move.
// A set ended (with a stop() of the engine to end the running search at once) keeps the
// second search from starting, and the hint is then not to be used.
Hint findHint(Engine& engine, Board& board, std::int32_t maxDepth, std::int32_t timeMs,
              const std::atomic<bool>* ended = nullptr);

// A hint searched on a thread of its own, on a copy of the position, so that the board of the
// game is not touched. Started, ended and taken on one thread (the window's).
class HintSearch {
  public:
    HintSearch() = default;
    // Joins a hint still running: end() it first, or it runs to its time limit.
    ~HintSearch();
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;

    // Ends any hint before, then searches a copy of board with engine, which nothing else may
    // search meanwhile. ready is called on the hint's thread once the hint is found, unless
    // end() came first; it must not wait for the thread that called start(). False, with no
    // hint searched, when the system gives no thread for it (a process limit).
    bool start(Engine& engine, const Board& board, std::int32_t maxDepth, std::int32_t timeMs,
               std::function<void()> ready);
    // Stops the search at once and joins its thread; the hint is dropped.
    void end(Engine& engine);
    // The hint once found, once: nothing while it is searched, after end() or when taken.
    std::optional<Hint> take();
    // Whether a hint is being searched.
    bool running() const { return thread_.joinable() && !found_.load(); }

  private:
    void search(Engine& engine, std::int32_t maxDepth, std::int32_t timeMs,
                std::function<void()> ready);
    void join();

    std::unique_ptr<Board> board_; // the copy, the hint thread's alone while it runs
    Hint hint_;                    // written by the hint thread before found_
    std::atomic<bool> found_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

} // namespace lattix
