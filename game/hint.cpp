#include "game/hint.h"

#include <chrono>
#include <system_error>

#include "board/elapsed.h"
#include "game/solve_first.h"

namespace lattix {

Hint findHint(Engine& engine, Board& board, std::int32_t maxDepth, std::int32_t timeMs,
              const std::atomic<bool>* ended) {
    const auto start = std::chrono::steady_clock::now();
    Hint hint;
    hint.position = recordOf(board);
    const std::int32_t mover = board.current();
    const std::int32_t freeLines = board.freeCount();
    if (freeLines == 0)
        return hint;
    const MoveValues solved = solveFirst(engine, board, timeMs);
    // A stop that ended the first search is gone with it; the flag, set before it, stays.
    const bool stopped = ended != nullptr && *ended;
    const std::int32_t left = timeMs - millisecondsSince(start);
    if (solved.bestKnown()) {
        hint.line = solved.moves.front().line;
        hint.exact = true;
        hint.value = solved.moves.front().value;
        hint.depth = freeLines;
    } else if (!stopped && left > 0) {
        std::int32_t finished = 0; // the deepest iteration that ran to its end
        const ThinkResult result =
            engine.think(board, mover, maxDepth, left,
                         [&](const Iteration& iteration) { finished = iteration.depth; });
        // An iteration as deep as the lines left reaches the end of every line of play.
        if (finished > 0) {
            hint.line = result.bestMove;
            hint.exact = finished >= freeLines;
            hint.value = result.value;
            hint.depth = finished;
        }
    }
    if (hint.line >= 0)
        hint.move = board.lineToText(hint.line);
    return hint;
}

HintSearch::~HintSearch() {
    join();
}

bool HintSearch::start(Engine& engine, const Board& board, std::int32_t maxDepth,
                       std::int32_t timeMs, std::function<void()> ready) {
    end(engine);
    auto copy = std::make_unique<Board>(board.size(), board.playerCount());
    for (const std::int32_t line : board.history())
        copy->play(line);
    board_ = std::move(copy);
    found_ = false;
    ended_ = false;
    engine.clearStop(); // a stop that an earlier search did not see is not one for this hint
    try {
        thread_ = std::thread(&HintSearch::search, this, std::ref(engine), maxDepth, timeMs,
                              std::move(ready));
    } catch (const std::system_error&) {
        board_.reset();
        return false;
    }
    return true;
}

void HintSearch::search(Engine& engine, std::int32_t maxDepth, std::int32_t timeMs,
                        std::function<void()> ready) {
    Hint hint = findHint(engine, *board_, maxDepth, timeMs, &ended_);
    // The window keeps little between its hints: the solver's pages go back at once.
    engine.releaseSolverMemory();
    if (ended_)
        return;
    hint_ = std::move(hint);
    found_ = true;
    if (ready)
        ready();
}

void HintSearch::end(Engine& engine) {
    if (!thread_.joinable())
        return;
    ended_ = true;
    if (!found_)
        engine.stop();
    join();
    found_ = false;
}

std::optional<Hint> HintSearch::take() {
    if (!found_)
        return std::nullopt;
    join();
    found_ = false;
    return std::move(hint_);
}

void HintSearch::join() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace lattix
