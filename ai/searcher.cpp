#include "ai/searcher.h"

#include <new>

#include "ai/search_threads.h"
#include "ai/solver.h"
#include "board/failure.h"

namespace lattix {

namespace {

// Positions below the root with this many undrawn lines or fewer are searched packed.
// Without the table that is always cheaper; with it, only for the last few lines, where
// looking positions up saves less than it costs (measured on the solve of the 4 × 4 opening).
constexpr std::int32_t kPackedWithoutTable = PackedLines::kMaxLines;
constexpr std::int32_t kPackedWithTable = 4;

} // namespace

SearchSettings programSearchSettings(std::int32_t threads, std::int32_t tableMebibytes) {
    return {threads > 0 ? threads : hardwareThreads(), tableMebibytes, Backing::AtOnce};
}

Searcher::Searcher(const SearchSettings& settings)
    : threads_(memoryPlan(settings, settings.boardSize).searchThreads), ownTable_(settings),
      table_(ownTable_.table()),
      solverTableMebibytes_(settings.solverTableMebibytes > 0
                                ? settings.solverTableMebibytes
                                : memoryPlan(settings, settings.boardSize).solverMebibytes) {
    useTable = table_ != nullptr;
    // Without the table the search runs alone (think()): no helper.
    if (threads_ > 1 && table_) {
        helpers_ = std::make_unique<SearchThreads>(*table_, threads_ - 1);
        busy_ = &helpers_->busyPositions;
    }
}

Searcher::Searcher(TranspositionTable& shared) : table_(&shared) {}

Solver& Searcher::solver() {
    if (!solver_)
        solver_ =
            std::make_unique<Solver>(solverTableMebibytes_, Backing::OnFirstTouch, threadCount());
    return *solver_;
}

Searcher::~Searcher() {
    retireTimer(); // none runs unless a think() is being torn down with its thread
}

std::int32_t Searcher::threadCount() const {
    return threads_;
}

// Also sizes the move stack for the board: a lack of memory is "Out of memory" here, before
// the search begins, and never during it.
void Searcher::setUpSearch() {
    const std::size_t entries = moveStackEntries(board->lineCount());
    if (moveStack.size() < entries) {
        try {
            moveStack.assign(entries, 0);
        } catch (const std::bad_alloc&) {
            throw Failure(kOutOfMemory);
        }
    }
    packedLimit_ = packedSearch && board->playerCount() == 2
                       ? (useTable ? kPackedWithTable : kPackedWithoutTable)
                       : 0;
}

} // namespace lattix
