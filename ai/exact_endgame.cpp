#include "ai/exact_endgame.h"

#include <exception>
#include <mutex>
#include <thread>

#include "ai/move_values.h"
#include "ai/searcher.h"
#include "ai/solver.h"
#include "board/board.h"

namespace lattix {

// The solver's searcher: its threads, a table of the least size that it never uses, and the
// solver, made at once, so that no turn spends time on it.
ExactEndgame::ExactEndgame(const SearchSettings& settings) {
    const MemoryPlan plan = memoryPlan(settings, settings.boardSize);
    SearchSettings own = settings;
    own.threads = plan.endgameThreads;
    own.purpose = MemoryPurpose::Game; // the table as given
    own.tableMebibytes = kMinTableMebibytes;
    own.solverTableMebibytes = plan.endgameSolverMebibytes;
    own.exactEndgame = false;
    solving_ = std::make_unique<Searcher>(own);
    solving_->solver();
}

ExactEndgame::~ExactEndgame() = default;

std::int32_t ExactEndgame::threadCount() const {
    return solving_->threadCount();
}

// Step 1 copies the position; step 2 runs the solver on a thread of its own (with its helpers)
// and the search on this one. Whichever ends first ends the other: the proof stops the search,
// the search's end the solver, unless the search went as deep as the lines left. A stop that
// one of them makes after the other has returned would be kept for its next search: it is
// taken back once both are done.
std::int32_t ExactEndgame::think(Searcher& search, std::int32_t maxDepth, std::int32_t timeMs,
                                 const IterationObserver& observer, Proof& proof) {
    const Board& board = *search.board;
    if (!board_ || board_->size() != board.size())
        board_ = std::make_unique<Board>(board.size(), board.playerCount());
    while (board_->historyCount() > 0)
        board_->undo();
    for (const std::int32_t line : board.history())
        board_->play(line);
    solving_->board = board_.get();
    solving_->aiPlayer = search.aiPlayer;

    std::mutex mutex;
    bool searching = true;
    bool searchStopped = false;
    MoveValues values;
    std::exception_ptr failure;
    std::thread solver([&] {
        try {
            values = valueEveryMove(*solving_, board_->freeCount(), timeMs);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        if (!failure && values.complete() && searching) {
            search.stop();
            searchStopped = true;
        }
    });
    std::int32_t move = 0;
    try {
        move = search.think(maxDepth, timeMs, observer);
    } catch (...) {
        solving_->stop();
        solver.join();
        solving_->clearStop();
        throw;
    }
    {
        std::lock_guard lock(mutex);
        searching = false;
    }
    // A search that has gone as deep as the lines left has proved the result itself, and the
    // solver, which needs less, is left to prove it too, within the time. Otherwise the search's
    // end is the turn's: its time, its depth or a stop.
    if (search.depthReached < board.freeCount())
        solving_->stop();
    solver.join();
    solving_->clearStop();
    if (searchStopped)
        search.clearStop();
    if (failure)
        std::rethrow_exception(failure);
    if (values.complete() && !values.moves.empty())
        proof = {true, values.moves.front().line, values.moves.front().value / 100};
    return move;
}

void ExactEndgame::stop() {
    solving_->stop();
}

void ExactEndgame::clearStop() {
    solving_->clearStop();
}

void ExactEndgame::halt() {
    solving_->halt();
}

} // namespace lattix
