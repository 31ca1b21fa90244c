#include "ai/search/searcher.h"

#include <new>

#include "ai/threads/shared_nodes.h"
#include "board/failure.h"
#include "board/geometry.h"

namespace lattix {

namespace {

// Positions below the root with this many undrawn lines or fewer are searched packed.
// Without the table that is always cheaper; with it, only for the last few lines, where
// looking positions up saves less than it costs (docs/engine.md, "The packed search").
constexpr std::int32_t kPackedWithoutTable = PackedLines::kMaxLines;
constexpr std::int32_t kPackedWithTable = 4;

} // namespace

std::int32_t Searcher::poolThreads(const SearchSettings& settings) {
    return settings.tableMebibytes == kNoTable
               ? 1
               : std::max(memoryPlan(settings, settings.boardSize).searchThreads, 1);
}

Searcher::Searcher(SearchPool& pool, const SearchSettings& settings)
    : pool_(&pool), state_(&pool.state()),
      threads_(memoryPlan(settings, settings.boardSize).searchThreads),
      ownTable_(settings.purpose, settings.tableMebibytes, settings.threads, settings.exactEndgame,
                settings.boardSize, settings.tableBacking),
      table_(ownTable_.table()) {
    useTable = table_ != nullptr;
    // Without the table the search runs alone (think()): no helper.
    const std::int32_t helpers = std::min(threads_, pool.threadCount()) - 1;
    if (helpers <= 0 || !table_)
        return;
    for (std::int32_t k = 1; k <= helpers; ++k)
        helpers_.emplace_back(new Searcher(pool, *table_, pool.stateOf(k)));
    shareNodes();
}

void Searcher::shareNodes() {
    sharedNodes_.reset();
    busy_ = nullptr;
    if (helpers_.empty())
        return;
    std::vector<StopFlag*> states;
    for (std::size_t k = 1; k <= helpers_.size(); ++k)
        states.push_back(&pool_->stateOf(std::int32_t(k)));
    sharedNodes_ = std::make_unique<SharedNodes>(std::move(states));
    busy_ = &sharedNodes_->busyPositions;
    for (const std::unique_ptr<Searcher>& helper : helpers_)
        helper->busy_ = busy_;
}

// The shared nodes are made anew for the helpers kept: how they share out moves depends on
// how many there are.
void Searcher::fitPool() {
    const std::size_t keep =
        std::min(helpers_.size(), std::size_t(std::max(pool_->threadCount() - 1, 0)));
    if (keep == helpers_.size())
        return;
    threads_ -= std::int32_t(helpers_.size() - keep);
    helpers_.resize(keep);
    shareNodes();
}

Searcher::Searcher(SearchPool& pool, TranspositionTable& shared, StopFlag& state)
    : pool_(&pool), state_(&state), table_(&shared) {}

Searcher::~Searcher() = default;

std::int32_t Searcher::threadCount() const {
    return threads_;
}

// Also sizes the move stack for the board: a lack of memory is "Out of memory" here, before
// the search begins, and never during it.
void Searcher::setUpSearch() {
    sizeMoveStack(board->lineCount());
    packedLimit_ = packedSearch && board->playerCount() == 2
                       ? (useTable ? kPackedWithTable : kPackedWithoutTable)
                       : 0;
}

void Searcher::sizeMoveStack(std::int32_t lineCount) {
    const std::size_t entries = moveStackEntries(lineCount);
    if (moveStack.size() < entries) {
        try {
            moveStack.assign(entries, 0);
        } catch (const std::bad_alloc&) {
            throw Failure(kOutOfMemory);
        }
    }
}

// Their counters start again, on this thread while they are parked: it reads them when they
// are done.
void Searcher::resetHelpers() {
    for (const std::unique_ptr<Searcher>& helper : helpers_)
        helper->leafCount = helper->nodeCount = 0;
}

// On the helper's own thread, before any thread's search begins (SearchPool::runTask()): what
// it allocates for the search is its own, and none of it comes during the search.
void Searcher::prepareHelper(const SearchPool::Thread& thread) {
    helpers_[std::size_t(thread.index - 1)]->followMain(*this, *thread.board);
}

Searcher& Searcher::worker(const SearchPool::Thread& thread) {
    return thread.index == 0 ? *this : *helpers_[std::size_t(thread.index - 1)];
}

void Searcher::followMain(const Searcher& main, Board& own) {
    board = &own;
    aiPlayer = main.aiPlayer;
    useTable = main.useTable;
    packedSearch = main.packedSearch;
    setUpSearch();
}

void Searcher::runTask(std::int32_t timeMs, std::int32_t threads,
                       const std::function<void(Searcher&)>& work) {
    const std::int32_t count = std::min(threads, std::int32_t(helpers_.size()) + 1);
    resetHelpers();
    pool_->runTask(
        *board, timeMs, count, [&](SearchPool::Thread& thread) { work(worker(thread)); },
        [&](SearchPool::Thread& thread) { prepareHelper(thread); });
}

} // namespace lattix
