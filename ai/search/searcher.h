#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "ai/search/first_moves.h"
#include "ai/search/packed_position.h"
#include "ai/search/search_types.h"
#include "ai/tables/sized_table.h"
#include "ai/tables/transposition_table.h"
#include "ai/threads/busy_positions.h"
#include "ai/threads/search_pool.h"
#include "ai/threads/search_state.h"
#include "ai/threads/shared_moves.h"
#include "board/board.h"

namespace lattix {

class SharedNodes;

// The computer's engine: a fail-hard alpha-beta search in negamax form, played in place on
// the game's board, deepened under a depth and a time limit. One searcher is the search of one
// thread: it runs on the threads of a pool (ai/threads/search_pool.h), which holds its time limit
// and its stop, and keeps a helper searcher of its own for each of the pool's other threads, which
// search the moves that it shares out (ai/threads/shared_nodes.h).
//
// Values are in hundredths of a quad, seen from the player to move: 100 per quad of lead
// for the computer's side plus 1 for every quad with exactly two sides drawn.
//
// Threads: think() and search() run on one thread at a time. Any thread may call stop().
//
// How a stop reaches the search: stop(), halt() and the time limit each make state() Stopped,
// and every node of the search loads it once; a search that finds it stopped unwinds at once.
// The pool's stop rules hold (SearchPool): a stop made between two think() calls is kept for
// the next, and no timer outlives its think().
//
// Aligned to its own cache lines: each thread writes its own searcher's counters at every node,
// and the helpers' searchers are made one after another.
class alignas(64) Searcher {
  public:
    // Move stack entries that a search with lineCount free lines can need at most. Every node
    // on a path holds its free lines, and each move down the path draws one, so a path from f
    // free lines holds at most f + (f − 1) + … + 1 = f · (f + 1) / 2. For 26 × 26 dots
    // 845,650 entries, 3.4 MB.
    static constexpr std::size_t moveStackEntries(std::int32_t lineCount) {
        const std::size_t f = std::size_t(lineCount);
        return f * (f + 1) / 2;
    }
    using State = SearchState;
    static constexpr bool stops(State state) { return lattix::stops(state); }
    // The root window. Alpha is 0x8FFFFFFF, so that negating either bound never overflows.
    static constexpr std::int32_t kRootAlpha = -1'879'048'193;
    static constexpr std::int32_t kRootBeta = 2'147'483'647;

    // The threads that a searcher with these settings searches on: one without a table, for
    // the search without it runs alone.
    static std::int32_t poolThreads(const SearchSettings& settings);
    // Searches on pool's threads, as many as settings give at most.
    explicit Searcher(SearchPool& pool, const SearchSettings& settings = {});
    // Once the pool has started: lets go of the helpers of threads that it could not start,
    // so that the searcher is one of the threads the pool has.
    void fitPool();
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // The board position for the player to move. Needs aiPlayer 0 or 1.
    std::int32_t evaluate() const;

    // Depth-limited alpha-beta from the board's position; depth ≥ 0, alpha < beta. A move
    // that completes a quad is followed by the same player at the same depth and window.
    // The position is the root: bestMove and lastValue are its own moves'. Every return, an
    // error passing through included, leaves moveTop and the board as they were on entry.
    std::int32_t search(std::int32_t depth, std::int32_t alpha, std::int32_t beta);

    // Iterative deepening from depth 1 to maxDepth under a time limit in milliseconds;
    // returns the best root move of the deepest iteration that ran to its end, 0 when none
    // did. observer, if set, hears of every completed iteration, and then every iteration runs.
    // Without one, the iterations that provably repeat the one before are counted instead of
    // run: the result and every statistic are what running them would give.
    std::int32_t think(std::int32_t maxDepth, std::int32_t timeMs,
                       const IterationObserver& observer = {});

    // The pool's stop, clearStop() and halt() (SearchPool): the running search unwinds at once,
    // its iteration dropped; a stop made while no think() runs is kept for the next.
    void stop() { pool_->stop(); }
    void clearStop() { pool_->clearStop(); }
    void halt() { pool_->halt(); }

    // Runs work on this thread with this searcher and on up to threads − 1 of its helpers with
    // theirs, each on a copy of the board's position set up as this one's, under one time limit
    // for all (SearchPool::runTask()); returns with the searcher idle again, as after think().
    // Each work looks at the state of its searcher and of this one between its searches.
    void runTask(std::int32_t timeMs, std::int32_t threads,
                 const std::function<void(Searcher&)>& work);

    // This thread's stop state, the pool's.
    StopFlag& state() { return *state_; }
    const StopFlag& state() const { return *state_; }
    // Timer threads started and not yet joined: 1 while a think() with a time limit runs.
    std::int32_t timerCount() const { return pool_->timerCount(); }

    Board* board = nullptr; // the game's board, not owned
    std::int32_t aiPlayer = -1;
    // Sized when a search begins for the board, before its first node: allocated again only
    // when a board with more lines than any before is searched, never during a search.
    std::vector<std::int32_t> moveStack;
    std::int32_t moveTop = 0;
    std::int32_t bestMove = 0;
    std::int32_t lastValue = 0;
    // Leaf evaluations and moves tried since think() began. 64 bits: a search of a few
    // minutes passes 2^31 nodes.
    std::int64_t leafCount = 0;
    std::int64_t nodeCount = 0;
    // Nodes whose moves the threads shared out since think() began: 0 with one thread.
    std::int64_t sharedNodeCount = 0;
    std::int32_t depthReached = 0;
    std::int32_t elapsed = 0;
    // The root value of the deepest iteration of the last think() that ran to its end.
    std::int32_t completedValue() const { return completedValue_; }
    // Whether search() answers positions it has met before from its table. Every completed
    // iteration has the same best move, root value and last value either way; with the table
    // the counters count the work actually done, which is less.
    bool useTable = true;
    // Whether positions below the root with the last few lines left are searched packed
    // (searchPacked()). For measuring what that gains: the result and counters are the same.
    bool packedSearch = true;

    // Forgets every stored result; a new game need not, the keys tell positions apart.
    void clearTable() {
        if (table_)
            table_->clear();
    }
    // The same, the table's memory given back to the system.
    void releaseTable() {
        if (table_)
            table_->release();
    }
    // Fits the table for a search of a board of boardSize dots, its memory backed if the
    // settings ask for that (SizedTable::prepare()); think() does so before its time limit
    // starts. Only while no think() runs.
    void prepareTable(std::int32_t boardSize) { ownTable_.prepare(boardSize); }

    std::int32_t threadCount() const;
    // Null without a table; then useTable is false, and search() searches without one.
    const TranspositionTable* table() const { return table_; }

  private:
    // A helper of another searcher, for one thread of its pool: it searches with that
    // searcher's table, under that thread's state.
    Searcher(SearchPool& pool, TranspositionTable& shared, StopFlag& state);

    using Clock = std::chrono::steady_clock;

    void setUpSearch();
    void sizeMoveStack(std::int32_t lineCount);
    void resetHelpers();
    void prepareHelper(const SearchPool::Thread& thread);
    // This searcher on the pool's calling thread, its helper on another.
    Searcher& worker(const SearchPool::Thread& thread);
    // Takes up main's position, on this helper's thread with its copy of the board, and main's
    // side and options: its move stack is sized before its search begins.
    void followMain(const Searcher& main, Board& board);

    // What the steps of one node's search share: its position's facts, fixed while it runs.
    struct Node {
        std::int32_t depth;
        std::int32_t mover;
        std::int32_t sign;  // 1 when mover is the computer's side, else −1
        std::int32_t lead;  // mover's quad lead in hundredths: its value without the chains
        std::int32_t count; // free lines, and so moves
        std::int32_t base;  // where its moves begin in moveStack
    };
    // Where the search of a node's moves stands: the window as its moves have narrowed it, the
    // result so far, the settled depth of its subtree, the move that raised alpha last or cut
    // off (for the table), and whether one cut off.
    struct MoveLoop {
        std::int32_t alpha;
        std::int32_t beta;
        std::int32_t result = alpha;
        std::int32_t settled = 1; // an inner node needs depth 1 at least
        std::int32_t best = -1;
        bool cut = false;
    };
    // The depth and window a move's reply is searched with. A capture keeps the move: the same
    // player goes on at the same depth and window. Any other move hands the other player the
    // negated window, one ply down.
    struct ReplyWindow {
        std::int32_t depth;
        std::int32_t alpha;
        std::int32_t beta;
    };
    static std::int32_t replyDepth(const Node& node, bool capture) {
        return capture ? node.depth : node.depth - 1;
    }
    static ReplyWindow replyWindow(const Node& node, bool capture, std::int32_t alpha,
                                   std::int32_t beta) {
        return capture ? ReplyWindow{replyDepth(node, capture), alpha, beta}
                       : ReplyWindow{replyDepth(node, capture), -beta, -alpha};
    }
    Node nodeAt(std::int32_t depth) const;
    template <bool kTable> std::int32_t leaf();

    // The root (ai/search/root_search.cpp): the node that owns the best move and the last value.
    template <bool kTable>
    std::int32_t searchRoot(std::int32_t depth, std::int32_t alpha, std::int32_t beta);

    // A node below the root (ai/search/search.cpp). kSpread: the search of a move that other
    // threads search too, which puts off the moves into positions they are in.
    template <bool kTable, bool kSpread = false>
    std::int32_t searchNode(std::int32_t depth, std::int32_t alpha, std::int32_t beta);
    template <bool kTable, bool kSpread>
    void searchMoves(const Node& node, const FirstMoves& firsts, bool tabled, std::uint64_t key,
                     MoveLoop& loop);
    template <bool kTable>
    bool takeValue(const Node& node, std::int32_t entry, std::int32_t value, MoveLoop& loop);
    template <bool kTable> bool takeQuietTail(const Node& node, std::int32_t left, MoveLoop& loop);
    bool cutByTable(const Node& node, MoveLoop& loop);
    template <bool kTable> void searchPutOff(const Node& node, std::int32_t count, MoveLoop& loop);
    std::int32_t takeEverything(const Node& node, std::uint64_t key, std::int32_t alpha,
                                std::int32_t beta);
    std::int32_t nextCapture() const;
    std::int32_t bestQuietLeaf(const Board& position, std::int32_t lead, std::int32_t sign,
                               std::int32_t beta);
    std::int32_t tableCutoff(const Node& node, std::int32_t alpha, std::int32_t beta,
                             std::int32_t& settled);

    // How a node's move is tried (ai/search/move_tries.h).
    template <bool kTable, bool kSpread>
    std::int32_t tryMove(const Node& node, std::int32_t entry, std::int32_t alpha,
                         std::int32_t beta, std::int32_t& settled);
    template <bool kTable, bool kSpread>
    std::int32_t tryLaterMove(const Node& node, std::int32_t entry, std::int32_t alpha,
                              std::int32_t beta, std::int32_t& settled);
    template <bool kTable, bool kSpread>
    std::int32_t tieOrBetter(const Node& node, std::int32_t entry, std::int32_t alpha,
                             std::int32_t beta, std::int32_t& settled);
    template <bool kTable>
    std::int32_t leafReply(const Node& node, std::int32_t move, std::int32_t& settled);
    template <bool kTable, bool kSpread>
    std::int32_t searchReply(const Node& node, std::int32_t move, bool capture, std::int32_t alpha,
                             std::int32_t beta, std::int32_t& settled);

    // The main thread's first line with the helpers, and a helper's shared move
    // (ai/search/shared_search.cpp).
    bool sharesMoves(std::int32_t depth, std::int32_t alpha, std::int32_t beta);
    std::int32_t searchSharedRoot(std::int32_t depth, std::int32_t alpha, std::int32_t beta);
    std::int32_t searchSharedNode(std::int32_t depth, std::int32_t alpha, std::int32_t beta);
    std::int32_t searchFirstLine(const Node& node, std::int32_t first, std::int32_t alpha,
                                 std::int32_t beta, std::int32_t& settled, std::int32_t& best);
    void writeOrder(const Node& node);
    std::int32_t placeOf(const Node& node, std::int32_t line) const;
    std::int32_t orderRootMoves(const Node& node);
    void orderInnerMoves(const Node& node, std::uint16_t storedMove, int symmetry);
    std::int32_t shareMoves(const Node& node, std::int32_t firstPlace, const SharedMove& first,
                            std::int32_t beta, std::int32_t& settled, std::int32_t& best);
    std::int32_t searchGivenMove(const Node& node, std::int32_t entry, SharedAlpha alpha,
                                 std::int32_t beta, bool spread, std::int32_t& settled);
    std::int32_t searchSharedMove(std::span<const std::int32_t> path, std::int32_t depth,
                                  std::int32_t entry, SharedAlpha alpha, std::int32_t beta,
                                  bool spread, std::int32_t& settled);

    // searchNode() for a packed position: the same moves in the same order, counted alike,
    // with the same result, and with kSpans the same settled depth. It neither consults nor fills
    // the table. The others are its leaves after the stop, its nodes with one and two lines
    // left, and the reply to a move of it.
    template <bool kSpans>
    std::int32_t searchPacked(const PackedPosition& position, std::int32_t depth,
                              std::int32_t alpha, std::int32_t beta);
    template <bool kSpans> std::int32_t stoppedLeaf(const PackedPosition& position);
    template <bool kSpans>
    std::int32_t searchLastLine(const PackedPosition& position, std::int32_t alpha,
                                std::int32_t beta);
    template <bool kSpans>
    std::int32_t searchTwoLines(const PackedPosition& position, std::int32_t depth,
                                std::int32_t alpha, std::int32_t beta);
    template <bool kSpans>
    std::int32_t searchPackedReply(const PackedPosition& next, bool capture, std::int32_t depth,
                                   std::int32_t alpha, std::int32_t beta);

    // The table, reached only here (ai/search/table_probe.h): what it says of a position, and a
    // result stored. move, if given, receives the stored move of any entry for the key (0:
    // none).
    bool answer(std::uint64_t key, std::int32_t depth, std::int32_t lead, std::int32_t& alpha,
                std::int32_t& beta, std::int32_t& result, std::uint16_t* move = nullptr);
    void store(std::uint64_t key, std::int32_t depth, std::int32_t lead, std::int32_t alphaIn,
               std::int32_t beta, std::int32_t result, std::int32_t settled, std::int64_t nodes,
               std::uint16_t move = 0);
    std::uint64_t tableKey(std::uint64_t linesKey, std::int32_t size, std::int32_t mover) const;
    std::uint64_t replyKey(const Node& node, std::int32_t entry) const;
    std::uint64_t replyKey(const Node& node, std::int32_t move, bool capture) const;
    bool replyLookedUp(const Node& node, std::int32_t a, std::int32_t b) const;
    void prefetchReply(const Node& node, std::int32_t move) const;
    bool answerReply(const Node& node, std::int32_t move, const ReplyWindow& window,
                     std::int32_t& reply);
    bool othersInside(const Node& node, std::int32_t entry) const;
    // A node's best line as the table keeps it, and a kept one as an entry of the search
    // order on this board.
    std::uint16_t tableMove(std::int32_t line, int symmetry) const;
    std::int32_t tableMoveEntry(std::uint16_t move, int symmetry) const;
    std::int32_t entryOf(std::int32_t line) const;

    // The moves that a node below the root tries ahead of its order, from what the table kept
    // for it (storedMove, symmetry: as answer() and keySymmetry() give them).
    FirstMoves firstMoves(std::uint16_t storedMove, int symmetry) const;

    // The computer's quad lead in hundredths.
    std::int32_t aiLead() const;
    bool stopped() { return stops(state().load(std::memory_order_relaxed)); }

    std::int32_t deepen(std::int32_t maxDepth, Clock::time_point start,
                        const IterationObserver& observer);
    bool countRepeats(std::int32_t depth, std::int32_t maxDepth, std::int64_t leaves,
                      std::int64_t nodes);
    // Ends the helpers' part in think(), if they still share, and adds their counts.
    void finishSharing();
    // The shared nodes and busy positions for the helpers there are; none without any.
    void shareNodes();

    SearchPool* pool_;
    StopFlag* state_;
    std::int32_t threads_ = 1;
    SizedTable ownTable_; // none in a helper
    TranspositionTable* table_;
    // One for each helper thread of the pool that think() and runTask() search on; none when
    // the searcher searches alone, and in a helper.
    std::vector<std::unique_ptr<Searcher>> helpers_;
    std::unique_ptr<SharedNodes> sharedNodes_; // with the helpers
    // The shared nodes while think() shares its moves with the helpers, else null.
    SharedNodes* sharing_ = nullptr;
    // The root move that the last search of this think() found best, −1 for none: the next
    // root tries it first. Only an order: any move first gives the same results.
    std::int32_t lastBest_ = -1;
    std::int32_t completedValue_ = 0;
    KillerMoves killers_; // of this thread's search; an order only, like the move above
    // The positions that the threads searching one shared move are inside, for kSpread; null
    // without helpers.
    BusyPositions* busy_ = nullptr;
    // The stores of this searcher's search that changed the table.
    std::uint64_t tableChanges_ = 0;
    // Set by every searchNode() and searchPacked() for its caller: the settled depth of its
    // subtree (ai/search/search_rules.h).
    std::int32_t settledDepth_ = 0;
    // Below the root, positions with at most this many undrawn lines are packed and searched
    // by searchPacked(); 0 turns that off. The lines of the packed subtree being searched.
    std::int32_t packedLimit_ = 0;
    PackedLines packedLines_{};
};

} // namespace lattix
