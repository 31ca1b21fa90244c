#include "game/review.h"

#include <chrono>
#include <cstdlib>
#include <optional>

#include "board/elapsed.h"
#include "game/solve_first.h"

namespace lattix {

namespace {

bool isStopped(const std::atomic<bool>* stopped) {
    return stopped != nullptr && stopped->load();
}

// Fills in the numbers of review from the complete values of its position.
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

} // namespace

MoveReview reviewMove(Engine& engine, Board& board, std::int32_t line, std::int32_t timeMs,
                      const std::atomic<bool>* stopped) {
    const auto start = std::chrono::steady_clock::now();
    MoveReview review;
    review.ply = board.historyCount() + 1;
    review.player = board.current() + 1;
    review.line = line;
    review.move = board.lineToText(line);

    const MoveValues solved = solveFirst(engine, board, timeMs);
    if (solved.complete()) {
        describe(review, board, solved, Certainty::exact);
        return review;
    }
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

std::vector<MoveReview> reviewGame(Engine& engine, const GameRecord& record, std::int32_t timeMs,
                                   const std::function<void(const MoveReview&)>& onMove,
                                   const std::atomic<bool>* stopped) {
    Board board(record.size, 2);
    std::vector<MoveReview> reviews;
    for (const std::int32_t line : record.moves) {
        if (isStopped(stopped))
            break;
        MoveReview review = reviewMove(engine, board, line, timeMs, stopped);
        // The stop is set before the search is stopped: a search that it cut short is seen.
        if (isStopped(stopped))
            break;
        board.play(line);
        if (onMove)
            onMove(review);
        reviews.push_back(std::move(review));
    }
    return reviews;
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
