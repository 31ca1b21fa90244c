#include "ai/search_threads.h"

#include <algorithm>

#include "ai/ordering.h"

namespace lattix {

std::int32_t hardwareThreads() {
    return std::max(1, std::int32_t(std::thread::hardware_concurrency()));
}

Searcher::Searcher(const SearchSettings& settings)
    : ownTable_(std::make_unique<TranspositionTable>(settings.tableMebibytes)),
      table_(ownTable_.get()) {
    if (settings.threads > 1) {
        helpers_ = std::make_unique<SearchThreads>(*table_, settings.threads - 1);
        rootAlpha_ = &helpers_->rootAlpha;
        busy_ = &helpers_->busyPositions;
    }
}

Searcher::Searcher(TranspositionTable& shared) : table_(&shared) {}

std::int32_t Searcher::threadCount() const {
    return 1 + (helpers_ ? helpers_->helperCount() : 0);
}

// The root's moves in search order, rotated by rotation places, into the move stack above
// the order's own entries (moveTop is left above both); their number, 0 when there are none.
std::int32_t Searcher::listRootMoves(std::int32_t rotation) {
    setUpSearch();
    const std::int32_t n = board->freeCount();
    if (n == 0)
        return 0;
    std::int32_t* const lines = moveStack.data() + n;
    MoveOrder order(*board, moveStack.data());
    for (std::int32_t k = 0; k < n; ++k)
        lines[(k + n - rotation % n) % n] = MoveOrder::index(order.next());
    moveTop = 2 * n;
    return n;
}

// A root move searched as the root searches it, with the root's depth and window. Its
// subtree is searched as every other node is, so what it stores holds for the main thread's
// search too.
std::int32_t Searcher::searchRootMove(std::int32_t line, std::int32_t depth, std::int32_t alpha,
                                      std::int32_t beta) {
    Board& position = *board;
    const std::int32_t mover = position.current();
    position.playFree<true>(line);
    std::int32_t v = 0;
    try {
        v = position.current() == mover ? searchNode<true, true>(depth, alpha, beta)
                                        : -searchNode<true, true>(depth - 1, -beta, -alpha);
    } catch (...) {
        position.undoLast<true>();
        moveTop = 0;
        throw;
    }
    position.undoLast<true>();
    return v;
}

// The whole root in another order, with no best move of its own.
void Searcher::searchRotated(std::int32_t depth, std::int32_t rotation) {
    const std::int32_t n = depth > 0 ? listRootMoves(rotation) : 0;
    const std::int32_t* const lines = moveStack.data() + n;
    std::int32_t alpha = kRootAlpha;
    for (std::int32_t k = 0; k < n && budget().load(std::memory_order_relaxed) != 0; ++k)
        alpha = std::max(alpha, searchRootMove(lines[k], depth, alpha, kRootBeta));
    moveTop = 0;
}

void Searcher::searchRootShare(std::int32_t depth, std::atomic<std::int32_t>& next,
                               const std::atomic<std::int32_t>& splitDepth,
                               const std::atomic<std::int32_t>& rootAlpha) {
    const std::int32_t n = depth > 0 ? listRootMoves(0) : 0;
    const std::int32_t* const lines = moveStack.data() + n;
    while (n > 0 && budget().load(std::memory_order_relaxed) != 0 && splitDepth.load() == depth) {
        const std::int32_t k = next.fetch_add(1);
        if (k >= n)
            break;
        searchRootMove(lines[k], depth, rootAlpha.load(std::memory_order_relaxed), kRootBeta);
    }
    moveTop = 0;
}

SearchThreads::SearchThreads(TranspositionTable& table, std::int32_t helperCount) {
    for (std::int32_t k = 1; k <= helperCount; ++k) {
        auto helper = std::make_unique<Helper>();
        helper->number = k;
        helper->searcher.reset(new Searcher(table));
        helper->searcher->budget().store(0);
        helper->searcher->busy_ = &busyPositions;
        helpers_.push_back(std::move(helper));
    }
    try {
        for (const std::unique_ptr<Helper>& helper : helpers_)
            helper->thread = std::thread(&SearchThreads::run, this, std::ref(*helper));
    } catch (...) {
        shutDown();
        throw;
    }
}

SearchThreads::~SearchThreads() {
    shutDown();
}

void SearchThreads::shutDown() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        stopHelpers();
    }
    wake_.notify_all();
    for (const std::unique_ptr<Helper>& helper : helpers_)
        if (helper->thread.joinable())
            helper->thread.join();
}

void SearchThreads::stopHelpers() {
    running_ = false;
    for (const std::unique_ptr<Helper>& helper : helpers_)
        helper->searcher->budget().store(0);
}

// The helper's board is made to play the same moves as board, from the moves both have in
// common: usually the game has only gone on a few lines since the last think. A new board is
// needed only when a game of another size has begun.
void SearchThreads::copyPosition(Helper& helper, const Board& board) {
    if (!helper.board || helper.board->size() != board.size() ||
        helper.board->playerCount() != board.playerCount())
        helper.board = std::make_unique<Board>(board.size(), board.playerCount());
    Board& own = *helper.board;
    const auto wanted = board.history();
    std::int32_t common = 0;
    const auto have = own.history();
    while (common < std::int32_t(have.size()) && common < std::int32_t(wanted.size()) &&
           have[common] == wanted[common])
        ++common;
    while (own.historyCount() > common)
        own.undo();
    for (std::size_t k = std::size_t(common); k < wanted.size(); ++k)
        own.play(wanted[k]);
}

void SearchThreads::start(const Board& board, std::int32_t aiPlayer, std::int32_t maxDepth) {
    {
        std::lock_guard lock(mutex_);
        for (const std::unique_ptr<Helper>& helper : helpers_) {
            copyPosition(*helper, board);
            Searcher& searcher = *helper->searcher;
            searcher.board = helper->board.get();
            searcher.aiPlayer = aiPlayer;
            searcher.leafCount = searcher.nodeCount = 0;
        }
        maxDepth_ = maxDepth;
        completedDepth_ = 0;
        nextRootMove = 1;
        splitDepth = 1;
        rootAlpha = Searcher::kRootAlpha;
        running_ = true;
        ++task_;
    }
    wake_.notify_all();
}

void SearchThreads::completed(std::int32_t depth) {
    std::lock_guard lock(mutex_);
    completedDepth_ = depth;
    nextRootMove = 1;
    splitDepth = depth + 1;
    rootAlpha = Searcher::kRootAlpha;
    wake_.notify_all(); // helpers waiting for this depth to be done
    for (const std::unique_ptr<Helper>& helper : helpers_) {
        std::atomic<std::int32_t>& budget = helper->searcher->budget();
        const std::int32_t searching = budget.load();
        if (searching != 0 && searching <= depth)
            budget.store(0);
    }
}

void SearchThreads::finish(std::int64_t& leaves, std::int64_t& nodes) {
    std::unique_lock lock(mutex_);
    stopHelpers();
    wake_.notify_all(); // helpers waiting for the main thread's next depth
    idle_.wait(lock, [&] { return busy_ == 0; });
    for (const std::unique_ptr<Helper>& helper : helpers_) {
        leaves += helper->searcher->leafCount;
        nodes += helper->searcher->nodeCount;
    }
}

// A helper's budget holds the depth it searches, nonzero, while it may go on. It is set only
// here, under the mutex, and cleared by the main thread, also under it.
void SearchThreads::run(Helper& helper) {
    Searcher& searcher = *helper.searcher;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || (running_ && helper.task != task_); });
        if (quit_)
            return;
        helper.task = task_;
        ++busy_;
        std::int32_t searched = 0; // the depth this helper searched last
        while (running_) {
            const std::int32_t depth = completedDepth_ + 1;
            if (depth > maxDepth_)
                break;
            if (depth == searched) {
                // Never ahead of the main thread: a deeper search would displace the entries
                // of the same positions that the main thread's depth needs, since an entry
                // that is not complete answers its own depth only.
                wake_.wait(lock, [&] { return !running_ || completedDepth_ + 1 != searched; });
                continue;
            }
            searched = depth;
            searcher.budget().store(depth);
            lock.unlock();
            try {
                searcher.searchRootShare(depth, nextRootMove, splitDepth, rootAlpha);
                searcher.searchRotated(depth, helper.number);
            } catch (...) {
                // Only a lack of memory for its move stack: the main thread searches alone.
            }
            lock.lock();
        }
        --busy_;
        idle_.notify_all();
    }
}

} // namespace lattix
