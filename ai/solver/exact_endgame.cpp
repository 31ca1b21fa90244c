#include "ai/solver/exact_endgame.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "ai/solver/solver.h"
#include "ai/threads/search_pool.h"
#include "board/board.h"

namespace lattix {

// The solver's threads and its table, its share of the engine's (memoryPlan()), made at once,
// so that no turn spends time on them.
ExactEndgame::ExactEndgame(const SearchSettings& settings) {
    const MemoryPlan plan = memoryPlan(settings, settings.boardSize);
    solver_ = std::make_unique<Solver>(plan.endgameSolverMebibytes, Backing::OnFirstTouch,
                                       plan.endgameThreads);
    pool_ = std::make_unique<SearchPool>(plan.endgameThreads);
    pool_->start();
}

ExactEndgame::~ExactEndgame() = default;

std::int32_t ExactEndgame::threadCount() const {
    return pool_->threadCount();
}

std::int32_t ExactEndgame::threadsNotStarted() const {
    return pool_->wantedCount() - pool_->threadCount();
}

// Step 1 copies the position; step 2 runs the solver on a thread of its own (with its helpers)
// and the search on this one. Whichever ends first ends the other: the proof stops the search,
// the search's end the solver, unless the search went as deep as the lines left. A stop that
// one of them makes after the other has returned would be kept for its next search: it is
// taken back once both are done.
ExactEndgame::Proof ExactEndgame::think(const Board& board, SearchPool& search, std::int32_t timeMs,
                                        const Deepening& deepen) {
    if (!board_ || board_->size() != board.size())
        board_ = std::make_unique<Board>(board.size(), board.playerCount());
    while (board_->historyCount() > 0)
        board_->undo();
    for (const std::int32_t line : board.history())
        board_->play(line);

    std::mutex mutex;
    bool searching = true;
    bool searchStopped = false;
    MoveValues values;
    std::exception_ptr failure;
    const auto solve = [&] {
        try {
            values = solver_->valueBestMoves(*pool_, *board_, timeMs, -1);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        if (!failure && values.bestKnown() && searching) {
            search.stop();
            searchStopped = true;
        }
    };
    // Under a process limit the turn may get no thread for the solver: the search alone
    // plays it, as without the exact endgame.
    std::thread solver;
    try {
        solver = std::thread(solve);
    } catch (const std::system_error&) {
        deepen();
        return {};
    }
    std::int32_t depthReached = 0;
    try {
        depthReached = deepen();
    } catch (...) {
        pool_->stop();
        solver.join();
        pool_->clearStop();
        throw;
    }
    {
        std::lock_guard lock(mutex);
        searching = false;
    }
    // A search that has gone as deep as the lines left has proved the result itself, and the
    // solver, which needs less, is left to prove it too, within the time. Otherwise the search's
    // end is the turn's: its time, its depth or a stop.
    if (depthReached < board.freeCount())
        pool_->stop();
    solver.join();
    pool_->clearStop();
    if (searchStopped)
        search.clearStop();
    if (failure)
        std::rethrow_exception(failure);
    if (values.bestKnown() && !values.moves.empty())
        return {true, values.moves.front().line, values.moves.front().value / 100};
    return {};
}

void ExactEndgame::stop() {
    pool_->stop();
}

void ExactEndgame::clearStop() {
    pool_->clearStop();
}

void ExactEndgame::halt() {
    pool_->halt();
}

} // namespace lattix
