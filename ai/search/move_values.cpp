#include "ai/search/move_values.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "ai/search/ordering.h"
#include "ai/search/played_moves.h"
#include "board/elapsed.h"

namespace lattix {

namespace {

using Clock = std::chrono::steady_clock;

// A position after a root move, by what its value depends on: the drawn lines up to the
// board's rotations and reflections (the key the table uses too), the side to move and the
// scores. A move that leads to the mirror image of a position reached before gets its value.
struct Reached {
    std::uint64_t linesKey;
    std::int32_t mover;
    std::int32_t score0;
    std::int32_t score1;

    bool operator==(const Reached& other) const = default;
};

// One position after a root move, the first move in search order that reaches it.
struct Position {
    Reached reached;
    std::int32_t line;
    std::int32_t replyDepth;
    std::optional<std::int32_t> reply; // its value, from the side to move there
    // What its search counted; each written by the one thread that searches it.
    std::int64_t leafCount = 0;
    std::int64_t nodeCount = 0;
};

constexpr std::int32_t kNoValue = Searcher::kRootAlpha; // below every value there is

std::int32_t clampToRoot(std::int64_t bound) {
    return std::int32_t(std::clamp<std::int64_t>(bound, Searcher::kRootAlpha, Searcher::kRootBeta));
}

// The exact value of the searcher's position at depth, searched with windows around guess
// (kNoValue: the whole window at once). The fail-hard search returns the value itself when it
// lies inside the window and the bound it reached otherwise: at alpha the value is at most
// alpha, at beta at least beta. So a result inside the window is the value, and so is a bound
// once the bounds meet. The first window is guess ± 1, and each failure extends the window
// on its side by four times its width. None when the stop cut a search short.
std::optional<std::int32_t> exactValue(Searcher& searcher, std::int32_t depth, std::int32_t guess) {
    std::int64_t low = Searcher::kRootAlpha; // the value is at least low and at most high
    std::int64_t high = Searcher::kRootBeta;
    std::int64_t alpha = guess == kNoValue ? low : std::int64_t(guess) - 1;
    std::int64_t beta = guess == kNoValue ? high : std::int64_t(guess) + 1;
    for (;;) {
        const std::int32_t a = clampToRoot(std::max(alpha, low - 1));
        const std::int32_t b = clampToRoot(std::min(beta, high + 1));
        const std::int32_t result = searcher.search(depth, a, b);
        // A search that the stop reached, even at its very end, is dropped whole.
        if (searcher.state().load() == Searcher::State::Stopped)
            return std::nullopt;
        if (a < result && result < b)
            return result;
        const std::int64_t width = std::int64_t(b) - a;
        if (result <= a) {
            high = a;
            beta = std::int64_t(a) + 1;
            alpha = std::int64_t(a) - 4 * width;
        } else {
            low = b;
            alpha = std::int64_t(b) - 1;
            beta = std::int64_t(b) + 4 * width;
        }
        if (low >= high)
            return std::int32_t(low);
    }
}

// What the threads of one analysis share: the next position to take and the best root value
// known so far. Each thread takes positions until none is left or the stop comes.
class Analysis {
  public:
    Analysis(const Searcher& main, std::vector<Position>& positions,
             std::vector<std::int32_t> searched, std::int32_t rootMover)
        : main_(main), positions_(positions), searched_(std::move(searched)),
          rootMover_(rootMover) {}

    std::int32_t positionCount() const { return std::int32_t(searched_.size()); }

    // The value of each position taken is searched first with a window about the best root
    // value found so far, which most moves come near.
    void work(Searcher& searcher) {
        for (;;) {
            const std::size_t k = next_.fetch_add(1);
            if (k >= searched_.size() || stopped(searcher))
                return;
            Position& position = positions_[std::size_t(searched_[k])];
            const PlayedMove<true> played(*searcher.board, position.line);
            const bool capture = searcher.board->current() == rootMover_;
            const std::int32_t best = best_.load();
            const std::int32_t guess = best == kNoValue ? kNoValue : capture ? best : -best;
            searcher.leafCount = searcher.nodeCount = 0;
            std::optional<std::int32_t> reply = exactValue(searcher, position.replyDepth, guess);
            position.leafCount = searcher.leafCount;
            position.nodeCount = searcher.nodeCount;
            if (!reply || stopped(searcher))
                continue;
            position.reply = reply;
            const std::int32_t value = capture ? *reply : -*reply;
            std::int32_t known = best_.load();
            while (value > known && !best_.compare_exchange_weak(known, value)) {
            }
        }
    }

  private:
    // A stop of the main searcher, from the time limit or from outside, holds for all.
    bool stopped(Searcher& searcher) const {
        return searcher.state().load() == Searcher::State::Stopped ||
               main_.state().load() == Searcher::State::Stopped;
    }

    const Searcher& main_;
    std::vector<Position>& positions_;
    const std::vector<std::int32_t> searched_; // the positions that need a search, in order
    const std::int32_t rootMover_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::int32_t> best_{kNoValue}; // the best root value known, kNoValue if none
};

} // namespace

std::int32_t MoveValues::bestCount() const {
    if (moves.empty() || !moves.front().known)
        return 0;
    const std::int32_t best = moves.front().value;
    return std::int32_t(std::count_if(moves.begin(), moves.end(), [&](const MoveValue& move) {
        return move.known && move.value == best;
    }));
}

// Every distinct position after a root move is searched once, at the reply's depth, without
// deepening first, which here only costs (the search orders its moves without the table), and
// with one table for all, so that what one move's search stores answers the others'. Leaves
// are valued at once; the positions that need a search are shared out among the threads, each
// taking the next one in search order.
// Stable: among equal values the search keeps the first it tried.
void orderByValue(std::vector<MoveValue>& moves) {
    const auto rank = [](const MoveValue& move) { return move.known ? 0 : move.belowBest ? 1 : 2; };
    std::stable_sort(moves.begin(), moves.end(), [&](const MoveValue& a, const MoveValue& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a.known && a.value > b.value;
    });
}

MoveValues valueEveryMove(Searcher& searcher, std::int32_t depth, std::int32_t timeMs) {
    Board& board = *searcher.board;
    if (searcher.useTable)
        searcher.prepareTable(board.size()); // before the time limit starts
    const Clock::time_point start = Clock::now();
    const std::int32_t mover = board.current();

    std::vector<std::int32_t> order(board.freeCount());
    orderedMoves(board, order.data(), std::int32_t(order.size()));

    MoveValues result;
    result.depth = depth;
    std::vector<Position> positions;
    std::vector<std::int32_t> searched; // positions that need a search
    std::vector<std::size_t> reaching;  // for each move in order, the position it reaches
    positions.reserve(order.size());
    for (const std::int32_t line : order) {
        const PlayedMove<true> played(board, line);
        const bool capture = board.current() == mover;
        const Reached reached{board.linesKey(), board.current(), board.score(0), board.score(1)};
        const auto same = std::find_if(positions.begin(), positions.end(),
                                       [&](const Position& p) { return p.reached == reached; });
        reaching.push_back(std::size_t(same - positions.begin()));
        if (same != positions.end())
            continue;
        const std::int32_t replyDepth = capture ? depth : depth - 1;
        Position& position =
            positions.emplace_back(Position{reached, line, replyDepth, std::nullopt});
        if (replyDepth <= 0 || board.freeCount() == 0) {
            // A leaf of the search: the board's value, with nothing to search.
            position.reply = searcher.evaluate();
            ++result.leafCount;
        } else if (timeMs > 0) {
            searched.push_back(std::int32_t(positions.size() - 1));
        }
    }
    if (!searched.empty()) {
        Analysis analysis(searcher, positions, std::move(searched), mover);
        searcher.runTask(timeMs, std::min(searcher.threadCount(), analysis.positionCount()),
                         [&](Searcher& own) { analysis.work(own); });
    } else {
        searcher.clearStop(); // idle afterwards, as with a search
    }
    for (const Position& position : positions) {
        result.leafCount += position.leafCount;
        result.nodeCount += position.nodeCount;
    }

    for (std::size_t k = 0; k < order.size(); ++k) {
        ++result.nodeCount; // the move itself, as the search counts it
        const Position& position = positions[reaching[k]];
        MoveValue move{order[k], 0, false};
        if (position.reply) {
            const bool capture = position.reached.mover == mover;
            move.value = capture ? *position.reply : -*position.reply;
            move.known = true;
        }
        result.moves.push_back(move);
    }
    orderByValue(result.moves);
    result.elapsed = millisecondsSince(start);
    return result;
}

} // namespace lattix
