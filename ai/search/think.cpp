#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "ai/search/searcher.h"
#include "ai/threads/shared_nodes.h"
#include "board/elapsed.h"

namespace lattix {

// One task on the pool: this thread deepens, and the helpers, while they share, search the
// moves that it shares out. Without the table the search runs alone: --no-table counts the
// plain search's nodes.
std::int32_t Searcher::think(std::int32_t maxDepth, std::int32_t timeMs,
                             const IterationObserver& observer) {
    leafCount = nodeCount = sharedNodeCount = depthReached = 0;
    if (useTable)
        prepareTable(board->size()); // sized for the board and backed before the time starts
    if (table_)
        table_->nextGeneration();
    const Clock::time_point start = Clock::now();
    lastBest_ = -1;
    completedValue_ = 0;
    const bool together = sharedNodes_ && useTable && maxDepth > 0 && board->freeCount() > 0;
    if (together) {
        resetHelpers();
        sharedNodes_->open(*board);
        sharing_ = sharedNodes_.get();
    }
    std::int32_t result = 0;
    const std::int32_t threads = together ? std::int32_t(helpers_.size()) + 1 : 1;
    const auto part = [&](SearchPool::Thread& thread) {
        if (thread.index > 0) {
            Searcher& helper = worker(thread);
            sharedNodes_->serve(thread.index - 1, [&helper](std::span<const std::int32_t> path,
                                                            std::int32_t depth, std::int32_t entry,
                                                            SharedAlpha alpha, std::int32_t beta,
                                                            bool spread, std::int32_t& settled) {
                return helper.searchSharedMove(path, depth, entry, alpha, beta, spread, settled);
            });
            return;
        }
        // However the deepening ends, no helper searches on after it.
        struct Finish {
            Searcher& searcher;
            ~Finish() { searcher.finishSharing(); }
        } finish{*this};
        result = deepen(maxDepth, start, observer);
    };
    pool_->runTask(*board, std::max(timeMs, 0), threads, part,
                   [&](SearchPool::Thread& thread) { prepareHelper(thread); });
    elapsed = millisecondsSince(start);
    return result;
}

void Searcher::finishSharing() {
    if (!sharing_)
        return;
    sharing_->finish();
    sharing_ = nullptr;
    for (const std::unique_ptr<Searcher>& helper : helpers_) {
        leafCount += helper->leafCount;
        nodeCount += helper->nodeCount;
    }
}

std::int32_t Searcher::deepen(std::int32_t maxDepth, Clock::time_point start,
                              const IterationObserver& observer) {
    std::int32_t result = 0;
    for (std::int32_t depth = 1; depth <= maxDepth; ++depth) {
        depthReached = depth;
        const std::int64_t leavesBefore = leafCount;
        const std::int64_t nodesBefore = nodeCount;
        const std::uint64_t changesBefore = tableChanges_;
        const std::int32_t value = search(depth, kRootAlpha, kRootBeta);
        // An iteration that the stop reached, even at its very end, is dropped whole.
        if (state().load() == State::Stopped)
            break;
        result = bestMove;
        completedValue_ = value;
        if (observer)
            observer({depth, bestMove, value, lastValue, leafCount, nodeCount,
                      millisecondsSince(start)});
        if (depth == maxDepth)
            break; // before the increment, which could pass the largest depth there is
        if (depth <= board->freeCount())
            continue;
        // Deeper than the lines left, no path runs out of depth: every node's remaining depth
        // is more than its free lines, so each test of the depth in the search comes out
        // alike at depth + 1, and the table's answers do too. If this iteration also left the
        // table as it found it, the next one meets the same table and repeats this one move for
        // move, and so on to maxDepth: its root tries first the best move of this iteration,
        // which is the one this iteration tried first, both solving the position. Helpers storing
        // meanwhile would break that; they would only solve the position again, so from here on
        // this thread searches alone.
        if (sharing_) {
            finishSharing();
            continue;
        }
        if (!observer && tableChanges_ == changesBefore &&
            countRepeats(depth, maxDepth, leafCount - leavesBefore, nodeCount - nodesBefore))
            break;
    }
    return result;
}

// The iterations after depth, each with the given leaves and nodes, counted as if run: false,
// counting nothing, when the counters would not hold them, and then they are run.
bool Searcher::countRepeats(std::int32_t depth, std::int32_t maxDepth, std::int64_t leaves,
                            std::int64_t nodes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t repeats = std::int64_t(maxDepth) - depth;
    if ((leaves > 0 && repeats > (kMax - leafCount) / leaves) ||
        (nodes > 0 && repeats > (kMax - nodeCount) / nodes))
        return false;
    leafCount += repeats * leaves;
    nodeCount += repeats * nodes;
    depthReached = maxDepth;
    return true;
}

} // namespace lattix
