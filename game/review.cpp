#include "game/review.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>

#include "board/elapsed.h"
#include "game/solve_first.h"

namespace lattix {

namespace {

bool isStopped(const std::atomic<bool>* stopped) {
    return stopped != nullptr && stopped->load();
}

// Fills in the numbers of review from the values of its position: the best ones and the played
// move's known.
void describe(MoveReview& review, const Board& board, const MoveValues& values,
              Certainty certainty) {
    review.certainty = certainty;
    review.depth = values.depth;
    review.before = values.moves.front().value;
    for (const MoveValue& move : values.moves)
        if (move.line == review.line)
            review.after = move.value;
    for (std::int32_t k = 0; k < values.bestCount(); ++k)
        review.best.push_back(board.lineToText(values.moves[std::size_t(k)].line));
}

MoveReview unreviewed(const Board& board, std::int32_t line) {
    MoveReview review;
    review.ply = board.historyCount() + 1;
    review.player = board.current() + 1;
    review.line = line;
    review.move = board.lineToText(line);
    return review;
}

// The exact review of the move line played from board's position, if the search to the end of
// the game finishes within timeMs.
std::optional<MoveReview> solvedReview(Engine& engine, Board& board, std::int32_t line,
                                       std::int32_t timeMs) {
    const MoveValues solved = engine.valueBestMoves(board, timeMs, line);
    if (!solved.bestKnown())
        return std::nullopt;
    MoveReview review = unreviewed(board, line);
    describe(review, board, solved, Certainty::exact);
    return review;
}

// The estimate of the deepest search of depth 1, 2, ... that finishes within timeMs.
MoveReview estimatedReview(Engine& engine, Board& board, std::int32_t line, std::int32_t timeMs,
                           const std::atomic<bool>* stopped) {
    const auto start = std::chrono::steady_clock::now();
    MoveReview review = unreviewed(board, line);
    std::optional<MoveValues> deepest;
    for (std::int32_t depth = 1; depth < board.freeCount() && !isStopped(stopped); ++depth) {
        // With no time a search of depth 1 would still value the moves that end in a leaf.
        const std::int32_t left = timeMs - millisecondsSince(start);
        if (left <= 0)
            break;
        MoveValues values = engine.valueEveryMove(board, board.current(), depth, left);
        if (!values.complete())
            break;
        deepest = std::move(values);
    }
    if (deepest)
        describe(review, board, *deepest, Certainty::estimate);
    return review;
}

// The most shares of the time that one position's solve may take from the bank: the solve that
// cannot finish, where the review's solves stop, wastes no more (docs/analysis-tool.md).
constexpr std::int64_t kMostShares = 8;

std::vector<MoveReview> inGameOrder(std::vector<std::optional<MoveReview>>& reviews) {
    std::vector<MoveReview> ordered;
    for (std::optional<MoveReview>& review : reviews)
        if (review)
            ordered.push_back(std::move(*review));
    return ordered;
}

} // namespace

MoveReview reviewMove(Engine& engine, Board& board, std::int32_t line, std::int32_t timeMs,
                      const std::atomic<bool>* stopped) {
    const auto start = std::chrono::steady_clock::now();
    if (std::optional<MoveReview> solved = solvedReview(engine, board, line, solveShare(timeMs)))
        return *solved;
    return estimatedReview(engine, board, line, timeMs - millisecondsSince(start), stopped);
}

std::vector<MoveReview> reviewGame(Engine& engine, const GameRecord& record, std::int32_t timeMs,
                                   const std::function<void(const MoveReview&)>& onMove,
                                   const std::atomic<bool>* stopped) {
    const std::size_t plies = record.moves.size();
    std::vector<std::optional<MoveReview>> reviews(plies);
    const auto keep = [&](MoveReview review) {
        if (onMove)
            onMove(review);
        reviews[std::size_t(review.ply - 1)] = std::move(review);
    };
    Board board(record.size, 2);
    for (std::size_t k = 0; k + 1 < plies; ++k)
        board.play(record.moves[k]);

    // From the end back: each position's solve finds those of the moves after it in the table,
    // and has the time that their solves left.
    std::int64_t banked = 0;
    std::size_t estimated = 0; // the first moves, those left to estimate
    for (std::size_t k = plies; k-- > 0;) {
        banked += std::max(solveShare(timeMs), 0);
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t limit = std::int32_t(std::min<std::int64_t>(
            {banked, std::int64_t(kMostShares) * solveShare(timeMs), INT32_MAX}));
        std::optional<MoveReview> solved = solvedReview(engine, board, record.moves[k], limit);
        // The stop is set before the search is stopped: a search that it cut short is seen.
        if (isStopped(stopped))
            return inGameOrder(reviews);
        banked -= millisecondsSince(start);
        if (!solved) {
            estimated = k + 1;
            break;
        }
        keep(std::move(*solved));
        if (k > 0)
            board.undo();
    }

    // A position before one that no solve finished holds it as a subtree: the rest is estimated.
    Board start(record.size, 2);
    for (std::size_t k = 0; k < estimated; ++k) {
        MoveReview review =
            estimatedReview(engine, start, record.moves[k], timeMs - solveShare(timeMs), stopped);
        if (isStopped(stopped))
            break;
        start.play(record.moves[k]);
        keep(std::move(review));
    }
    return inGameOrder(reviews);
}

std::array<PlayerSummary, 2> summarise(std::span<const MoveReview> moves) {
    std::array<PlayerSummary, 2> summaries{PlayerSummary{1}, PlayerSummary{2}};
    for (const MoveReview& move : moves) {
        PlayerSummary& summary = summaries[std::size_t(move.player - 1)];
        ++summary.moves;
        if (!move.known()) {
            ++summary.unknown;
            continue;
        }
        summary.estimated += move.certainty == Certainty::estimate;
        summary.errors += move.error();
        summary.givenAway += move.boxesLost();
    }
    return summaries;
}

const char* certaintyWord(Certainty certainty) {
    switch (certainty) {
    case Certainty::exact:
        return "exact";
    case Certainty::estimate:
        return "estimate";
    case Certainty::unknown:
        break;
    }
    return "unknown";
}

std::int32_t wholeBoxes(std::int32_t hundredths) {
    const std::int32_t boxes = (std::abs(hundredths) + 50) / 100;
    return hundredths < 0 ? -boxes : boxes;
}

std::int32_t MoveReview::boxesBefore() const {
    return wholeBoxes(before);
}

std::int32_t MoveReview::boxesAfter() const {
    return wholeBoxes(after);
}

} // namespace lattix
