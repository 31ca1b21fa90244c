#include "ai/move_values.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "ai/elapsed.h"
#include "ai/ordering.h"

namespace lattix {

namespace {

using Clock = std::chrono::steady_clock;

// Takes the move back however its search ends.
class PlayedMove {
  public:
    PlayedMove(Board& board, std::int32_t line) : board_(board) { board_.play(line); }
    ~PlayedMove() { board_.undo(); }
    PlayedMove(const PlayedMove&) = delete;
    PlayedMove& operator=(const PlayedMove&) = delete;

  private:
    Board& board_;
};

// A position after a root move, by what its value depends on: the drawn lines up to the
// board's rotations and reflections (the key the table uses too), the side to move and the
// scores. A move that leads to the mirror image of a position searched before gets its value.
struct Reached {
    std::uint64_t linesKey;
    std::int32_t mover;
    std::int32_t score0;
    std::int32_t score1;
    std::int32_t reply = 0; // the searched value, from mover's side

    bool operator==(const Reached& other) const {
        return linesKey == other.linesKey && mover == other.mover && score0 == other.score0 &&
               score1 == other.score1;
    }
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
        if (searcher.budget().load() == 0)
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

// Stops the searcher once timeMs have passed, unless it is destroyed first. Destroyed, it
// leaves the searcher idle, as think() does when its own timer retires: neither its stop nor
// one made while the analysis ran holds back a later search.
class Deadline {
  public:
    Deadline(Searcher& searcher, std::int32_t timeMs)
        : searcher_(searcher), timer_([this, &searcher, timeMs] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::milliseconds(std::max(timeMs, 0)),
                                  [this] { return done_; }))
                  searcher.stop();
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        timer_.join();
        searcher_.clearStop();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    Searcher& searcher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread timer_; // last: it uses the others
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

// One search of the position after each move, at the reply's depth, until its exact value is
// known: without deepening first, which here only costs (the search orders its moves without the
// table), and with one table for all the moves, so that what one move's search stores answers
// the others'. A thread of its own stops the searcher when the time is up.
MoveValues valueEveryMove(Searcher& searcher, std::int32_t depth, std::int32_t timeMs) {
    const Clock::time_point start = Clock::now();
    Board& board = *searcher.board;
    const std::int32_t mover = board.current();

    std::vector<std::int32_t> order(board.freeCount());
    orderedMoves(board, order.data(), std::int32_t(order.size()));

    MoveValues result;
    result.depth = depth;
    std::vector<Reached> reached; // the positions searched so far and their values
    std::int32_t best = kNoValue; // the best value of a move searched so far
    const Deadline deadline(searcher, timeMs);
    for (const std::int32_t line : order) {
        MoveValue move{line, 0, false};
        const PlayedMove played(board, line);
        const bool capture = board.current() == mover;
        const std::int32_t replyDepth = capture ? depth : depth - 1;
        const Reached position{board.linesKey(), board.current(), board.score(0), board.score(1)};
        const auto same = std::find(reached.begin(), reached.end(), position);
        std::optional<std::int32_t> reply;
        if (same != reached.end()) {
            reply = same->reply;
        } else if (replyDepth <= 0 || board.freeCount() == 0) {
            // A leaf of the search: the board's value, with nothing to search.
            reply = searcher.evaluate();
            ++result.leafCount;
        } else if (timeMs > 0) {
            // Most moves come near the best value found so far: the first window is about it.
            const std::int32_t guess = best == kNoValue ? kNoValue : capture ? best : -best;
            searcher.leafCount = searcher.nodeCount = 0;
            reply = exactValue(searcher, replyDepth, guess);
            result.leafCount += searcher.leafCount;
            result.nodeCount += searcher.nodeCount;
            if (reply)
                best = std::max(best, capture ? *reply : -*reply);
        }
        ++result.nodeCount; // the move itself, as the search counts it
        if (reply && same == reached.end()) {
            Reached searched = position;
            searched.reply = *reply;
            reached.push_back(searched);
        }
        if (reply) {
            move.value = capture ? *reply : -*reply;
            move.known = true;
        }
        result.moves.push_back(move);
    }
    // Stable: among equal values the search keeps the first it tried.
    std::stable_sort(result.moves.begin(), result.moves.end(),
                     [](const MoveValue& a, const MoveValue& b) {
                         if (a.known != b.known)
                             return a.known;
                         return a.known && a.value > b.value;
                     });
    result.elapsed = millisecondsSince(start);
    return result;
}

} // namespace lattix
