#include "ai/solver/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <optional>

#include "ai/search/move_values.h"
#include "ai/search/ordering.h"
#include "ai/solver/solver_growth.h"
#include "ai/solver/solver_search.h"
#include "ai/tables/memory_plan.h"
#include "ai/threads/search_pool.h"
#include "board/board.h"
#include "board/elapsed.h"

namespace lattix {

namespace {

// A position after a root move, by its key: the positions of two moves with one key have
// the same value for the side to move there, whatever the moves took.
struct Child {
    std::uint64_t key;
    std::int32_t line; // the first move in search order that reaches it
    std::optional<std::int32_t> value;
    bool belowBest = false; // no value, but proven worth less than the best root move
    bool exact = true;      // must have its value, however it compares with the best
};

// One root move: the child it reaches and the quads it takes.
struct RootMove {
    std::int32_t line;
    std::size_t child;
    std::int32_t won;
};

constexpr std::int32_t kNoBest = -1000;

// A table grown by need takes its most as address space at once: where the process may not
// have that much, it grows to the most it may have.
SolverTable makeTable(std::int32_t mebibytes, Backing backing) {
    if (mebibytes != kTableByNeed)
        return SolverTable(mebibytes, backing);
    std::int32_t most = solverMostMebibytes();
    for (;; most /= 2) {
        try {
            return SolverTable(kSolverStartMebibytes, most);
        } catch (const std::bad_alloc&) {
            if (most <= kSolverStartMebibytes)
                throw;
        }
    }
}
// A solve with f lines left uses 2^(f − kSpareLines) buckets of the table at most, and 2^10 at
// least, so that a small solve touches few pages (docs/solver.md).
constexpr std::int32_t kSpareLines = 6;

} // namespace

// What the threads of one solve share: the children to solve, the next to take, each one's
// result and helpers, and the best root value known so far (in quads, the score left out),
// which each child's first window is about. A thread with no child left to take helps with
// one that others solve, in an order of its own, with the same table; the first to finish
// gives the value and stops the others on it.
class SolverRun {
  public:
    SolverRun(Solver& solver, const std::vector<Child>& children, std::vector<std::size_t> pending)
        : solver_(solver), children_(children), pending_(std::move(pending)),
          results_(pending_.size()), growth_(solver.table_) {}

    void work(SearchPool::Thread& own, const StopFlag& main) {
        growth_.join();
        struct Leave {
            SolverGrowth& growth;
            ~Leave() { growth.leave(); }
        } leave{growth_};
        const std::size_t slot = nextSearch_.fetch_add(1);
        SolverSearch& search = *solver_.searches_[slot];
        search.position().setUp(*own.board);
        for (;;) {
            if (stops(own.state->load()) || stops(main.load()))
                return;
            std::size_t k = next_.fetch_add(1);
            const bool helping = k >= pending_.size();
            if (helping && (k = unfinished()) == pending_.size())
                return;
            search.watch(own.state, &main, &results_[k].done, &growth_);
            search.vary(helping ? std::int32_t(slot) : 0);
            solve(search, k);
        }
    }

    // The value of each child solved, once every thread has returned.
    std::optional<std::int32_t> value(std::size_t k) const {
        const std::int32_t value = results_[k].value.load();
        return value == kNoBest ? std::nullopt : std::optional<std::int32_t>(value);
    }
    bool belowBest(std::size_t k) const { return results_[k].belowBest.load(); }
    std::int64_t nodeCount() const {
        std::int64_t nodes = 0;
        for (const Result& result : results_)
            nodes += result.nodes.load();
        return nodes;
    }
    std::size_t pendingCount() const { return pending_.size(); }
    std::size_t child(std::size_t k) const { return pending_[k]; }

  private:
    struct Result {
        std::atomic<bool> done{false};
        std::atomic<bool> belowBest{false};
        std::atomic<std::int32_t> value{kNoBest};
        std::atomic<std::int64_t> nodes{0};
        std::atomic<std::int32_t> workers{0};
    };

    // The child's value from one window about guess, the value that would tie the best root
    // value known, unless that window proves the child worth less than the best: then none,
    // and below set. The best only rises, so that what is below it now stays below it.
    static std::optional<std::int32_t> valueUnlessBelow(SolverSearch& search, std::int32_t guess,
                                                        bool kept, bool& below) {
        const std::int32_t value = search.possibleValue(guess);
        const std::int32_t result = search.search(value - 1, value + 1);
        if (search.stopped())
            return std::nullopt;
        if (result == value)
            return value;
        // With the move kept the root gains what the child gains, else what it loses.
        below = kept ? result < value && value <= guess : result > value && value >= guess;
        return below ? std::nullopt : search.exactValue(result);
    }

    // The unfinished child with the fewest threads on it, or pendingCount() when none is left.
    std::size_t unfinished() const {
        std::size_t found = pending_.size();
        std::int32_t fewest = 0;
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            const std::int32_t workers = results_[k].workers.load();
            if (!results_[k].done.load() && (found == pending_.size() || workers < fewest)) {
                found = k;
                fewest = workers;
            }
        }
        return found;
    }

    void solve(SolverSearch& search, std::size_t k) {
        Result& result = results_[k];
        result.workers.fetch_add(1);
        SolverPosition& position = search.position();
        const std::int32_t line = children_[pending_[k]].line;
        const std::int32_t won = position.play(line);
        const std::int32_t best = best_.load();
        const std::int32_t guess = best == kNoBest ? 0 : won > 0 ? best - won : -best;
        search.resetCount();
        bool below = false;
        const std::optional<std::int32_t> value =
            best == kNoBest || children_[pending_[k]].exact
                ? search.exactValue(guess)
                : valueUnlessBelow(search, guess, won > 0, below);
        search.countTurnedAway();
        position.undo(line);
        result.nodes.fetch_add(search.nodeCount());

        result.workers.fetch_sub(1);
        if (below) {
            result.belowBest.store(true);
            result.done.store(true);
            return;
        }
        std::int32_t none = kNoBest;
        if (!value || !result.value.compare_exchange_strong(none, *value))
            return;
        result.done.store(true);
        const std::int32_t root = won > 0 ? won + *value : -*value;
        std::int32_t known = best_.load();
        while (root > known && !best_.compare_exchange_weak(known, root)) {
        }
    }

    Solver& solver_;
    const std::vector<Child>& children_;
    const std::vector<std::size_t> pending_; // the children to solve, in search order
    std::vector<Result> results_;            // of pending_, made once
    std::atomic<std::size_t> nextSearch_{0};
    std::atomic<std::size_t> next_{0};
    std::atomic<std::int32_t> best_{kNoBest};
    SolverGrowth growth_;
};

Solver::Solver(std::int32_t tableMebibytes, Backing backing, std::int32_t threads)
    : table_(makeTable(tableMebibytes, backing)), threads_(std::max(threads, 1)) {}

Solver::Solver(std::int32_t startMebibytes, std::int32_t mostMebibytes, std::int32_t threads)
    : table_(startMebibytes, mostMebibytes), threads_(std::max(threads, 1)) {}

Solver::~Solver() = default;

bool Solver::fits(const Board& board) {
    return SolverGeometry::fits(board.size()) && board.playerCount() == 2;
}

MoveValues Solver::valueEveryMove(SearchPool& pool, Board& board, std::int32_t depth,
                                  std::int32_t timeMs) {
    return solve(pool, board, depth, timeMs, Scope{});
}

MoveValues Solver::valueBestMoves(SearchPool& pool, Board& board, std::int32_t timeMs,
                                  std::int32_t exactLine) {
    return solve(pool, board, board.freeCount(), timeMs, Scope{true, exactLine});
}

MoveValues Solver::solve(SearchPool& pool, Board& board, std::int32_t depth, std::int32_t timeMs,
                         Scope scope) {
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t mover = board.current();
    const std::int32_t lead = board.score(mover) - board.score(1 - mover);
    const SolverGeometry& geometry = solverGeometry(board.size());
    if (searchSize_ != board.size()) {
        // A key is the drawn lines alone: what the table holds of one board would be taken
        // for another's positions, so it is let go.
        table_.fitBoard(geometry.lineCount);
        searches_.clear();
        for (std::int32_t k = 0; k < threads_; ++k)
            searches_.push_back(std::make_unique<SolverSearch>(geometry, table_));
        searchSize_ = board.size();
    }

    // Step 1: every root move in search order, and the positions they reach.
    std::vector<std::int32_t> order(std::size_t(board.freeCount()));
    orderedMoves(board, order.data(), std::int32_t(order.size()));
    SolverPosition root(geometry);
    root.setUp(board);
    std::vector<Child> children;
    std::vector<RootMove> moves;
    std::vector<std::size_t> pending;
    MoveValues result;
    result.depth = depth;
    for (const std::int32_t line : order) {
        const std::int32_t won = root.play(line);
        const std::uint64_t key = root.key();
        const bool over = root.quadsLeft() == 0;
        root.undo(line);
        const auto same = std::find_if(children.begin(), children.end(),
                                       [&](const Child& child) { return child.key == key; });
        moves.push_back({line, std::size_t(same - children.begin()), won});
        if (same != children.end()) {
            same->exact = same->exact || line == scope.exactLine;
            continue;
        }
        children.push_back({key, line, over ? std::optional<std::int32_t>(0) : std::nullopt, false,
                            !scope.bestOnly || line == scope.exactLine});
        if (over)
            ++result.leafCount;
        else if (timeMs > 0)
            pending.push_back(children.size() - 1);
    }

    // Step 2: the children solved on the pool's threads, each taking the next, with as
    // much of the table as the lines left can fill.
    if (!pending.empty()) {
        table_.useBuckets(std::size_t(1) << std::clamp(board.freeCount() - kSpareLines, 10, 40));
        const std::int32_t threads =
            std::min({pool.threadCount(), threads_, std::int32_t(pending.size())});
        SolverRun run(*this, children, std::move(pending));
        pool.runTask(board, timeMs, threads,
                     [&](SearchPool::Thread& own) { run.work(own, pool.state()); });
        for (std::size_t k = 0; k < run.pendingCount(); ++k) {
            children[run.child(k)].value = run.value(k);
            children[run.child(k)].belowBest = run.belowBest(k);
        }
        result.nodeCount += run.nodeCount();
    } else {
        pool.clearStop(); // idle afterwards, as with a search
    }

    // Step 3: each move's value in hundredths, the lead so far included, best first.
    for (const RootMove& move : moves) {
        ++result.nodeCount; // the move itself, as the search counts it
        const Child& child = children[move.child];
        MoveValue value{move.line, 0, child.value.has_value(),
                        !child.value.has_value() && child.belowBest};
        if (child.value)
            value.value = 100 * (lead + move.won + (move.won > 0 ? *child.value : -*child.value));
        result.moves.push_back(value);
    }
    orderByValue(result.moves);
    result.elapsed = millisecondsSince(start);
    return result;
}

} // namespace lattix
