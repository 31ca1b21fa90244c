#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "ai/threads/busy_positions.h"
#include "ai/threads/search_state.h"
#include "ai/threads/shared_moves.h"
#include "board/board.h"

namespace lattix {

// How the threads of one think() share the moves of a node: splitting at the principal
// variation, with young brothers waiting. The main thread searches one move of every node on
// its first line (the root, that move's node, and so on down: at each the move that the search
// alone tries first) and then shares out the node's other moves: the helpers and the main
// thread take them one at a time, each searching its move on a board of its own with an alpha
// from the results in so far, and the main thread puts the results together in the node's
// order. A node's window on the first line is the whole range of values, so no move there is
// cut off and every shared move is one that the search alone searches too.
//
// Why the results are those of the search alone: the fail-hard search returns a subtree's
// exact value clamped into its window, and every alpha given out is low enough for the node's
// best value to come out exactly, at the root from its first move with that value, the best
// move (Searcher::shareMoves()).
//
// A move into the same position as a move being searched, up to the board's symmetries, is
// left until the table answers it. A thread with no move left to take joins a move that others
// are searching, and puts off the positions that another thread on it is inside (BusyPositions,
// a deferral in the manner of ABDADA); the first thread to finish the move gives its result,
// and the others on it are stopped (the main thread's state becomes Abandoned for that move
// only). All of them store into the shared table what the search without it would return.
//
// At the root every thread joins the move being searched rather than take another: the root's
// moves lead into subtrees that hold mostly the same positions, so one after the other each
// finds the table filled by the moves before it (docs/engine.md, "Threads").
//
// A helper's state is its stop: made Searching only under the mutex while it searches a move,
// and Stopped by the main thread when the move is done or the node closed, so no helper goes on
// once finish() has begun.
class SharedNodes {
  public:
    // Moves of one node at most: the lines of 26 × 26 dots, 1,300, fit.
    static constexpr std::size_t kMaxMoves = 2048;

    // One state for each helper, the pool's, which serve() searches under.
    explicit SharedNodes(std::vector<StopFlag*> helperStates);
    SharedNodes(const SharedNodes&) = delete;
    SharedNodes& operator=(const SharedNodes&) = delete;

    // For the main thread, before the helpers serve: the shared nodes are reached from the
    // position of board.
    void open(const Board& board);
    // Stops every helper at once and waits until none searches a move; serve() returns then.
    // The helpers' counters are final from here on.
    void finish();

    // A helper's search of a shared move: path leads from the position of open() to the node,
    // whose move entry it searches at depth with the given alpha and beta, marking the positions
    // it is inside if spread; it sets settled and returns the value.
    using MoveSearch = std::function<std::int32_t(
        std::span<const std::int32_t> path, std::int32_t depth, std::int32_t entry,
        SharedAlpha alpha, std::int32_t beta, bool spread, std::int32_t& settled)>;
    // The helper's part (0 ≤ helper < the states given): takes shared moves and searches them
    // with search until finish().
    void serve(std::int32_t helper, const MoveSearch& search);

    // A shared move's result, and who searches it.
    struct MoveResult : SharedMove {
        std::int32_t workers = 0; // threads searching the move now
        bool taken = false;
        bool done = false;
    };

    // For the main thread: shares out the moves of a node that board reaches from the position
    // of open(), at depth with the given beta. entries are its moves in search order, keys the
    // table keys of the positions they lead to; the main thread has searched the one at
    // firstPlace, with the result first. mainState is the main thread's, set to Abandoned while
    // it searches a move that a helper has given.
    void share(const Board& board, std::int32_t depth, std::int32_t beta,
               std::span<const std::int32_t> entries, std::span<const std::uint64_t> keys,
               std::int32_t firstPlace, const SharedMove& first, StopFlag& mainState);
    // A move for the main thread: the next not yet taken, or else one that others search and
    // none has given; false once every move has its result. Its place among entries, its
    // alpha, and whether to search it marking the positions it is inside (spread): when others
    // search it too, or at the root, where they will.
    bool take(std::int32_t& place, SharedAlpha& alpha, bool& spread);
    // The result of the move that the main thread took, unless another thread gave it first.
    // Puts back the main thread's state if the move was abandoned.
    void give(std::int32_t place, std::int32_t alpha, std::int32_t value, std::int32_t settled);
    // The results, in the order of entries, once take() returned false.
    std::span<const MoveResult> results() const { return {results_.data(), size_t(count_)}; }
    // Whether every move has its result: then results() holds them, as they stay until
    // close(). The mutex makes the helpers' results visible here.
    bool allGiven() {
        std::lock_guard lock(mutex_);
        return givenCount_ == count_;
    }
    // Ends the sharing of the node: every helper still on one of its moves is stopped.
    void close();

    // The positions that the threads are inside, for the helpers to spread over the tree.
    BusyPositions busyPositions;

  private:
    struct Helper {
        StopFlag* state;
        std::uint64_t shared = 0;       // the shared node of its move
        std::int32_t place = 0;         // its move's place among the shared node's entries
        std::vector<std::int32_t> path; // the moves from the start position to the node
    };

    bool pick(std::int32_t& place); // with mutex_ held
    bool pickJoined(std::int32_t& place) const;
    bool spreads(std::int32_t place, bool helper) const;
    bool atRoot() const { return path_.empty(); }
    bool searchedNow(std::uint64_t key) const;
    SharedAlpha alphaFor(std::int32_t place) const;
    void record(std::int32_t place, std::int32_t alpha, std::int32_t value, std::int32_t settled,
                Helper* self); // with mutex_ held
    void stopHelpers();        // with mutex_ held

    std::mutex mutex_;
    std::condition_variable wake_; // a node shared, or the end
    std::condition_variable idle_; // a helper has left its move
    bool running_ = false;         // between open() and finish()
    std::int32_t busy_ = 0;        // helpers searching a move
    std::vector<Helper> helpers_;

    // The shared node, numbered from 1, 0 while none is; its moves and their results.
    std::uint64_t shared_ = 0;
    std::uint64_t sharedCount_ = 0;
    std::int32_t startHistory_ = 0; // moves on the board at open()
    std::vector<std::int32_t> path_;
    std::int32_t depth_ = 0;
    std::int32_t alpha_ = 0; // the node's
    std::int32_t beta_ = 0;
    std::int32_t count_ = 0;
    std::int32_t next_ = 0;
    std::int32_t givenCount_ = 0;
    StopFlag* mainState_ = nullptr;
    std::int32_t mainPlace_ = -1; // the move the main thread searches, -1 for none
    SearchState mainStateSaved_ = SearchState::Searching; // before it was abandoned
    std::array<std::int32_t, kMaxMoves> entries_{};
    std::array<std::uint64_t, kMaxMoves> keys_{};
    std::array<MoveResult, kMaxMoves> results_{};
};

} // namespace lattix
