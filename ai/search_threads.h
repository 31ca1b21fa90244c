#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/searcher.h"
#include "board/board.h"

namespace lattix {

// The helper threads of a searcher's think(): each searches the same position on a board of
// its own, with its own move stack and counters, and stores what it finds into the shared
// table. They never report a move: whatever they store is what the search without the table
// would return, so the main thread's results stay those of the search alone, only sooner.
//
// Each helper searches the depth that the main thread searches. First it takes root moves
// that the main thread has not reached, one at a time from a shared counter, and searches
// each with the window that the main thread's root has at that moment: what it stores there
// is an exact value or a bound that the main thread's own search of the move can use. When
// none are left it searches the whole root with its moves rotated by its number, so that the
// helpers work in different subtrees. Below the root every thread marks the positions it is
// inside (BusyPositions), and a helper puts off a move into a marked position until the
// node's other moves are done: the helpers spread out over the siblings of the main thread's
// path, which the main thread comes to next, instead of searching beside it. The main
// thread keeps its order, so it searches exactly as it would alone, with more answers in the
// table. When the main thread completes a depth, helpers still at it leave it for the next;
// a helper done with a depth before the main thread waits for the next one.
//
// The threads are started once, with the searcher, and wait between thinks. The helpers'
// budgets are their stop: the main thread clears them when it is done or stopped, and sets
// them only under the mutex, so no helper goes on once finish() has begun.
class SearchThreads {
  public:
    SearchThreads(TranspositionTable& table, std::int32_t helperCount);
    ~SearchThreads(); // stops and joins every helper
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    std::int32_t helperCount() const { return std::int32_t(helpers_.size()); }

    // Sets the helpers to search the position of board, a copy of it each, up to maxDepth.
    // Only between finish() and the next start().
    void start(const Board& board, std::int32_t aiPlayer, std::int32_t maxDepth);
    // The main thread has completed depth.
    void completed(std::int32_t depth);
    // Stops every helper at once and waits until all of them wait again. Adds their leaves
    // and nodes since start() to leaves and nodes.
    void finish(std::int64_t& leaves, std::int64_t& nodes);

  private:
    struct Helper {
        std::int32_t number; // 1 and up
        std::unique_ptr<Board> board;
        std::unique_ptr<Searcher> searcher;
        std::uint64_t task = 0; // the last start() it took up
        std::thread thread;
    };

    void run(Helper& helper);
    void copyPosition(Helper& helper, const Board& board);
    void stopHelpers(); // with mutex_ held
    void shutDown();

    std::mutex mutex_;
    std::condition_variable wake_; // a new task, a depth completed, a stop or the end
    std::condition_variable idle_; // a helper has gone back to waiting
    std::uint64_t task_ = 0;       // counts start()
    bool running_ = false;         // between start() and finish()
    bool quit_ = false;
    std::int32_t busy_ = 0; // helpers working on the task
    std::int32_t maxDepth_ = 0;
    std::int32_t completedDepth_ = 0;
    std::vector<std::unique_ptr<Helper>> helpers_;

  public:
    // The root's moves of the main thread's iteration, shared out: the next one to take
    // (move 0 is the main thread's own), the depth they are for, the root's alpha now.
    std::atomic<std::int32_t> nextRootMove{1};
    std::atomic<std::int32_t> splitDepth{0};
    std::atomic<std::int32_t> rootAlpha{Searcher::kRootAlpha};
    // The positions that the threads are inside, for the helpers to spread over the tree.
    BusyPositions busyPositions;
};

} // namespace lattix
