#include "ai/engine.h"

#include "ai/search/move_values.h"
#include "ai/search/searcher.h"
#include "ai/solver/exact_endgame.h"
#include "ai/solver/solver.h"
#include "ai/threads/search_pool.h"
#include "board/board.h"

namespace lattix {

SearchSettings programSearchSettings(std::int32_t threads, std::int32_t tableMebibytes) {
    return {threads > 0 ? cappedThreads(threads) : hardwareThreads(), tableMebibytes,
            Backing::AtOnce};
}

Engine::Engine(const SearchSettings& settings) {
    SearchSettings capped = settings;
    capped.threads = cappedThreads(settings.threads);
    build(capped);
}

Engine::~Engine() = default;

ThinkResult Engine::think(Board& board, std::int32_t aiPlayer, std::int32_t maxDepth,
                          std::int32_t timeMs, const IterationObserver& observer) {
    Searcher& searcher = *searcher_;
    searcher.board = &board;
    searcher.aiPlayer = aiPlayer;
    ExactEndgame::Proof proof;
    std::int32_t move = 0;
    if (exact_ && Solver::fits(board) && board.freeCount() > 0 && maxDepth > 0)
        proof = exact_->think(board, *pool_, timeMs, [&] {
            move = searcher.think(maxDepth, timeMs, observer);
            return searcher.depthReached;
        });
    else
        move = searcher.think(maxDepth, timeMs, observer);
    return {proof.solved ? proof.move : move,
            searcher.completedValue(),
            searcher.lastValue,
            searcher.depthReached,
            searcher.leafCount,
            searcher.nodeCount,
            searcher.elapsed,
            proof.solved,
            proof.margin};
}

// At a depth of at least the lines left, with the table, on a board that the exact solver takes,
// the solver gives the values: the same, found much faster.
MoveValues Engine::valueEveryMove(Board& board, std::int32_t aiPlayer, std::int32_t depth,
                                  std::int32_t timeMs) {
    searcher_->board = &board;
    searcher_->aiPlayer = aiPlayer;
    if (searcher_->useTable && depth >= board.freeCount() && Solver::fits(board))
        return solver().valueEveryMove(*pool_, board, depth, timeMs);
    return lattix::valueEveryMove(*searcher_, depth, timeMs);
}

MoveValues Engine::valueBestMoves(Board& board, std::int32_t timeMs, std::int32_t exactLine) {
    if (searcher_->useTable && Solver::fits(board))
        return solver().valueBestMoves(*pool_, board, timeMs, exactLine);
    return valueEveryMove(board, board.current(), board.freeCount(), timeMs);
}

// Made the first time, outside any search, with a table of its own.
Solver& Engine::solver() {
    if (!solver_)
        solver_ = std::make_unique<Solver>(solverMebibytes_, Backing::OnFirstTouch,
                                           searcher_->threadCount());
    return *solver_;
}

void Engine::releaseSolverMemory() {
    if (solver_)
        solver_->releaseTable();
}

void Engine::releaseMemory() {
    searcher_->releaseTable();
    releaseSolverMemory();
}

void Engine::stop() {
    pool_->stop();
    if (exact_)
        exact_->stop();
}

void Engine::clearStop() {
    pool_->clearStop();
    if (exact_)
        exact_->clearStop();
}

void Engine::halt() {
    pool_->halt();
    if (exact_)
        exact_->halt();
}

void Engine::useTable(bool use) {
    searcher_->useTable = use;
}

void Engine::clearTable() {
    searcher_->clearTable();
}

void Engine::useExactEndgame(bool use) {
    if (use == exactEndgame())
        return;
    SearchSettings settings = settings_;
    settings.exactEndgame = use;
    build(settings);
}

// All are built before any is replaced, so that an engine that runs out of memory stays as it
// was; one that gets fewer threads than it asks for runs on those. A table backed before each
// search is only reserved here. The solver of valueEveryMove() is made again when it is next
// needed, for the new settings. With the exact endgame the searcher takes the search's share, the
// exact endgame the rest (memoryPlan()).
void Engine::build(const SearchSettings& settings) {
    auto pool = std::make_unique<SearchPool>(Searcher::poolThreads(settings));
    auto searcher = std::make_unique<Searcher>(*pool, settings);
    pool->start();
    searcher->fitPool();
    auto exact = settings.exactEndgame ? std::make_unique<ExactEndgame>(settings) : nullptr;
    if (searcher_)
        searcher->useTable = searcher->useTable && searcher_->useTable;
    solver_.reset();
    solverMebibytes_ = solverMebibytes(settings);
    exact_ = std::move(exact);
    searcher_ = std::move(searcher);
    pool_ = std::move(pool);
    settings_ = settings;
}

std::int32_t Engine::threadCount() const {
    return searcher_->threadCount() + (exact_ ? exact_->threadCount() : 0);
}

std::int32_t Engine::threadsNotStarted() const {
    return pool_->wantedCount() - pool_->threadCount() + (exact_ ? exact_->threadsNotStarted() : 0);
}

bool Engine::timing() const {
    return pool_->timerCount() > 0;
}

} // namespace lattix
