#include "ai/engine.h"

#include "ai/exact_endgame.h"
#include "ai/move_values.h"
#include "ai/searcher.h"
#include "ai/solver.h"

namespace lattix {

MemoryPlan memoryPlan(const SearchSettings& settings, std::int32_t boardSize) {
    return memoryPlan(settings.purpose, boardSize, settings.threads, settings.tableMebibytes,
                      settings.exactEndgame);
}

Engine::Engine(const SearchSettings& settings) {
    build(settings);
}

Engine::~Engine() = default;

ThinkResult Engine::think(Board& board, std::int32_t aiPlayer, std::int32_t maxDepth,
                          std::int32_t timeMs, const IterationObserver& observer) {
    Searcher& searcher = *searcher_;
    searcher.board = &board;
    searcher.aiPlayer = aiPlayer;
    ExactEndgame::Proof proof;
    const bool exact = exact_ && Solver::fits(board) && board.freeCount() > 0 && maxDepth > 0;
    const std::int32_t move = exact ? exact_->think(searcher, maxDepth, timeMs, observer, proof)
                                    : searcher.think(maxDepth, timeMs, observer);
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

MoveValues Engine::valueEveryMove(Board& board, std::int32_t aiPlayer, std::int32_t depth,
                                  std::int32_t timeMs) {
    searcher_->board = &board;
    searcher_->aiPlayer = aiPlayer;
    return lattix::valueEveryMove(*searcher_, depth, timeMs);
}

void Engine::stop() {
    searcher_->stop();
    if (exact_)
        exact_->stop();
}

void Engine::clearStop() {
    searcher_->clearStop();
    if (exact_)
        exact_->clearStop();
}

void Engine::halt() {
    searcher_->halt();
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

// Both are built before either is replaced, so that an engine that runs out of memory stays as
// it was. A table backed before each search is only reserved here. With the exact endgame the
// searcher takes the search's share, the exact endgame the rest.
void Engine::build(const SearchSettings& settings) {
    auto searcher = std::make_unique<Searcher>(settings);
    auto exact = settings.exactEndgame ? std::make_unique<ExactEndgame>(settings) : nullptr;
    if (searcher_)
        searcher->useTable = searcher->useTable && searcher_->useTable;
    searcher_ = std::move(searcher);
    exact_ = std::move(exact);
    settings_ = settings;
}

std::int32_t Engine::threadCount() const {
    return searcher_->threadCount() + (exact_ ? exact_->threadCount() : 0);
}

bool Engine::timing() const {
    return searcher_->timerCount() > 0;
}

} // namespace lattix
