// The review of a game, checked move by move against plain minimax on boards small enough for
// it, and what it gives when the time does not let it finish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/review.h"
#include "tests/support/exact_margins.h"

namespace lattix {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr std::int32_t kAmpleTime = 600000; // ms: a bound that only a hang reaches

struct RecordedGame {
    const char* name;
    std::int32_t size;
    std::vector<std::string> moves;
    std::int32_t firstReviewed; // the number of moves played before the first one checked
    friend void PrintTo(const RecordedGame& game, std::ostream* out) { *out << game.name; }
};

// Whole games of the computer at depths 1 and 2, which give boxes away; on 4 × 4 dots only the
// later positions are checked, where plain minimax is quick.
const RecordedGame kGames[] = {
    {"OneQuad", 2, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}, 0},
    {"ThreeByThreeDepth1",
     3,
     {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3", "A3-B3", "C1-C2", "B1-C1", "B2-B3", "B2-C2",
      "B1-B2", "A2-B2"},
     0},
    {"ThreeByThreeDraw",
     3,
     {"A1-B1", "B2-C2", "A2-A3", "B1-B2", "A3-B3", "B1-C1", "A2-B2", "A1-A2", "B2-B3", "B3-C3",
      "C1-C2", "C2-C3"},
     0},
    {"FourByFourDepth2",
     4,
     {"A1-B1", "C4-D4", "B4-C4", "C3-C4", "A1-A2", "A4-B4", "D2-D3", "B2-B3",
      "A3-B3", "C2-C3", "D1-D2", "C1-C2", "B1-C1", "C3-D3", "D3-D4", "C1-D1",
      "C2-D2", "B3-B4", "A3-A4", "B3-C3", "B2-C2", "B1-B2", "A2-B2", "A2-A3"},
     10},
    {"FourByFourDepth1",
     4,
     {"A1-B1", "A1-A2", "C4-D4", "D3-D4", "A4-B4", "B3-B4", "B3-C3", "B2-C2",
      "B1-C1", "D2-D3", "C2-D2", "C1-D1", "A2-A3", "A2-B2", "B1-B2", "C1-C2",
      "D1-D2", "A3-A4", "A3-B3", "B2-B3", "C2-C3", "C3-D3", "C3-C4", "B4-C4"},
     10},
};

std::vector<std::int32_t> linesOf(const Board& board, const std::vector<std::string>& texts) {
    std::vector<std::int32_t> lines;
    for (const std::string& text : texts)
        lines.push_back(board.lineFromText(text));
    return lines;
}

class ReviewedMoves : public ::testing::TestWithParam<RecordedGame> {};

TEST_P(ReviewedMoves, AreExactAndAgreeWithPlainMinimax) {
    const RecordedGame& game = GetParam();
    Board board(game.size, 2);
    const std::vector<std::int32_t> lines = linesOf(board, game.moves);
    Engine engine;
    test::ExactMargins minimax;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE("ply " + std::to_string(k + 1) + " " + game.moves[k]);
        if (std::int32_t(k) >= game.firstReviewed) {
            const MoveReview review = reviewMove(engine, board, lines[k], kAmpleTime);
            EXPECT_EQ(review.ply, std::int32_t(k) + 1);
            EXPECT_EQ(review.player, board.current() + 1);
            EXPECT_EQ(review.move, game.moves[k]);
            EXPECT_EQ(review.certainty, Certainty::exact);
            EXPECT_EQ(review.depth, board.freeCount());
            EXPECT_EQ(review.before, 100 * minimax.margin(board));
            EXPECT_EQ(review.after, 100 * minimax.marginAfter(board, lines[k]));
            EXPECT_EQ(review.error(), review.loss() > 0);
            std::vector<std::string> best;
            for (const std::int32_t line : board.freeIndices())
                if (100 * minimax.marginAfter(board, line) == review.before)
                    best.push_back(board.lineToText(line));
            EXPECT_THAT(review.best, UnorderedElementsAreArray(best));
        }
        board.play(lines[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Games, ReviewedMoves, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<RecordedGame>& info) {
                             return std::string(info.param.name);
                         });

// The games that are checked from their first move.
std::vector<RecordedGame> wholeGames() {
    std::vector<RecordedGame> games;
    std::copy_if(std::begin(kGames), std::end(kGames), std::back_inserter(games),
                 [](const RecordedGame& game) { return game.firstReviewed == 0; });
    return games;
}

class ReviewedGame : public ::testing::TestWithParam<RecordedGame> {};

TEST_P(ReviewedGame, GivesEachMoveAsItsPositionAloneGivesIt) {
    const RecordedGame& game = GetParam();
    Board board(game.size, 2);
    const GameRecord record{game.size, linesOf(board, game.moves)};
    Engine engine;
    std::vector<std::int32_t> heard;
    const std::vector<MoveReview> reviews = reviewGame(
        engine, record, kAmpleTime, [&](const MoveReview& review) { heard.push_back(review.ply); });
    ASSERT_EQ(reviews.size(), record.moves.size());
    for (std::size_t k = 0; k < reviews.size(); ++k) {
        const MoveReview alone = reviewMove(engine, board, record.moves[k], kAmpleTime);
        EXPECT_EQ(reviews[k].ply, alone.ply);
        EXPECT_EQ(reviews[k].move, alone.move);
        EXPECT_EQ(reviews[k].before, alone.before) << alone.move;
        EXPECT_EQ(reviews[k].after, alone.after) << alone.move;
        EXPECT_EQ(reviews[k].best, alone.best) << alone.move;
        board.play(record.moves[k]);
    }
    std::vector<std::int32_t> plies(reviews.size());
    for (std::size_t k = 0; k < plies.size(); ++k)
        plies[k] = std::int32_t(plies.size() - k);
    EXPECT_THAT(heard, ElementsAreArray(plies))
        << "each move is told as soon as it is reviewed, every one solved from the end back";
}

INSTANTIATE_TEST_SUITE_P(Games, ReviewedGame, ::testing::ValuesIn(wholeGames()),
                         [](const ::testing::TestParamInfo<RecordedGame>& info) {
                             return std::string(info.param.name);
                         });

// The 5 × 5 opening is not solved in a fraction of a second: the estimate is the deepest search
// that finished, with the values that a search of that depth gives.
TEST(ReviewEstimate, IsTheDeepestSearchThatFinishedInTheTime) {
    // No search solves the 6 x 6 opening in three quarters of 2 s; its first depths finish in
    // the rest even in a sanitizer's build on a loaded machine.
    Board board(6, 2);
    const std::int32_t played = board.lineFromText("B2-C2");
    Engine engine;
    const MoveReview review = reviewMove(engine, board, played, 2000);
    ASSERT_EQ(review.certainty, Certainty::estimate);
    ASSERT_GE(review.depth, 1);
    EXPECT_LT(review.depth, board.freeCount());
    EXPECT_EQ(board.historyCount(), 0) << "the board is left as it was";

    Engine fresh;
    const MoveValues values = fresh.valueEveryMove(board, 0, review.depth, kAmpleTime);
    ASSERT_TRUE(values.complete());
    EXPECT_EQ(review.before, values.moves.front().value);
    const auto playedValue = std::find_if(values.moves.begin(), values.moves.end(),
                                          [&](const MoveValue& v) { return v.line == played; });
    ASSERT_NE(playedValue, values.moves.end());
    EXPECT_EQ(review.after, playedValue->value);
    std::vector<std::string> best;
    for (std::int32_t k = 0; k < values.bestCount(); ++k)
        best.push_back(board.lineToText(values.moves[std::size_t(k)].line));
    EXPECT_EQ(review.best, best);
}

// No review time solves the 5 × 5 opening, while the game's last positions take no time: those
// are solved from the end back, until a solve does not finish; that move and every one before
// it are estimated, in the game's order.
TEST(ReviewOfALongGame, SolvesFromTheEndBackAndEstimatesTheRest) {
    const std::vector<std::string> moves = {
        "B1-B2", "A2-B2", "A3-B3", "A4-B4", "B4-B5", "C1-C2", "C4-C5", "C2-D2", "D4-D5", "D2-E2",
        "E3-E4", "C3-C4", "D1-E1", "D3-D4", "D2-D3", "B3-C3", "E4-E5", "A1-B1", "A1-A2", "C3-D3",
        "C4-D4", "C2-C3", "C5-D5", "A5-B5", "A4-A5", "D1-D2", "E1-E2", "C1-D1", "B3-B4", "A3-A4",
        "B4-C4", "B5-C5", "B2-C2", "B1-C1", "A2-A3", "B2-B3", "D3-E3", "E2-E3", "D4-E4", "D5-E5"};
    Board board(5, 2);
    const GameRecord record{5, linesOf(board, moves)};
    Engine engine;
    std::vector<std::int32_t> heard;
    const std::vector<MoveReview> reviews = reviewGame(
        engine, record, 200, [&](const MoveReview& review) { heard.push_back(review.ply); });
    ASSERT_EQ(reviews.size(), moves.size());
    const auto firstExact = std::find_if(reviews.begin(), reviews.end(), [](const MoveReview& r) {
        return r.certainty == Certainty::exact;
    });
    const std::int32_t estimated = std::int32_t(firstExact - reviews.begin());
    EXPECT_GE(estimated, 1) << "the opening";
    EXPECT_LE(estimated, 30) << "ten lines left are solved at once";
    std::vector<std::int32_t> order;
    for (std::size_t k = 0; k < reviews.size(); ++k) {
        EXPECT_EQ(reviews[k].ply, std::int32_t(k) + 1);
        EXPECT_EQ(reviews[k].certainty == Certainty::exact, std::int32_t(k) >= estimated)
            << "ply " << k + 1;
    }
    for (std::int32_t ply = std::int32_t(moves.size()); ply > estimated; --ply)
        order.push_back(ply);
    for (std::int32_t ply = 1; ply <= estimated; ++ply)
        order.push_back(ply);
    EXPECT_THAT(heard, ElementsAreArray(order));
}

TEST(ReviewWithoutTime, KnowsNothing) {
    Board board(3, 2);
    Engine engine;
    const MoveReview review = reviewMove(engine, board, 0, -1);
    EXPECT_EQ(review.certainty, Certainty::unknown);
    EXPECT_EQ(review.depth, 0);
    EXPECT_THAT(review.best, IsEmpty());
    EXPECT_FALSE(review.error());
    EXPECT_EQ(review.move, "A1-B1");
}

TEST(ReviewStop, EndsTheReviewBeforeTheNextMove) {
    Board board(3, 2);
    const GameRecord record{3, linesOf(board, kGames[1].moves)};
    Engine engine;
    std::atomic<bool> stopped{false};
    const std::vector<MoveReview> reviews = reviewGame(
        engine, record, kAmpleTime, [&](const MoveReview&) { stopped = true; }, &stopped);
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].certainty, Certainty::exact);
}

// A search of the 5 × 5 opening would take far longer than any test: the stop ends it, and the
// move it cut short is left out.
TEST(ReviewStop, FromAnotherThreadEndsTheRunningSearchAndDropsItsMove) {
    const GameRecord record{5, {0, 1}};
    Engine engine;
    std::atomic<bool> stopped{false};
    std::vector<MoveReview> reviews{MoveReview{}};
    std::thread reviewer([&] { reviews = reviewGame(engine, record, kAmpleTime, {}, &stopped); });
    while (!engine.timing())
        std::this_thread::yield();
    stopped = true;
    engine.stop();
    reviewer.join();
    EXPECT_THAT(reviews, IsEmpty());
}

MoveReview reviewed(std::int32_t player, Certainty certainty, std::int32_t before,
                    std::int32_t after) {
    MoveReview review;
    review.player = player;
    review.certainty = certainty;
    review.before = before;
    review.after = after;
    return review;
}

TEST(ReviewSummary, CountsEachPlayersMovesErrorsOfABoxOrMoreAndTheBoxesGivenAway) {
    const std::vector<MoveReview> moves = {
        reviewed(1, Certainty::exact, 300, 300),      reviewed(2, Certainty::exact, -300, -500),
        reviewed(1, Certainty::estimate, 149, 120),   reviewed(2, Certainty::unknown, 0, 0),
        reviewed(2, Certainty::exact, 100, -100),     reviewed(1, Certainty::exact, 0, 0),
        reviewed(1, Certainty::estimate, -202, -202), reviewed(1, Certainty::estimate, 250, 130),
    };
    const std::array<PlayerSummary, 2> summary = summarise(moves);
    EXPECT_EQ(summary[0].player, 1);
    EXPECT_EQ(summary[0].moves, 5);
    EXPECT_EQ(summary[0].errors, 1) << "the estimate's 0.29 is not a box";
    EXPECT_EQ(summary[0].givenAway, 2) << "the estimate's 2.50 - 1.30, in whole boxes 3 - 1";
    EXPECT_EQ(summary[0].estimated, 3);
    EXPECT_EQ(summary[0].unknown, 0);
    EXPECT_EQ(summary[1].player, 2);
    EXPECT_EQ(summary[1].moves, 3);
    EXPECT_EQ(summary[1].errors, 2);
    EXPECT_EQ(summary[1].givenAway, 4);
    EXPECT_EQ(summary[1].estimated, 0);
    EXPECT_EQ(summary[1].unknown, 1);
}

struct BoxesCase {
    std::int32_t hundredths;
    std::int32_t boxes;
};

class WholeBoxes : public ::testing::TestWithParam<BoxesCase> {};

TEST_P(WholeBoxes, RoundsHundredthsToTheNearestBoxHalvesAwayFromZero) {
    EXPECT_EQ(wholeBoxes(GetParam().hundredths), GetParam().boxes) << GetParam().hundredths;
}

INSTANTIATE_TEST_SUITE_P(Values, WholeBoxes,
                         ::testing::Values(BoxesCase{0, 0}, BoxesCase{300, 3}, BoxesCase{-300, -3},
                                           BoxesCase{149, 1}, BoxesCase{150, 2},
                                           BoxesCase{-150, -2}, BoxesCase{-149, -1},
                                           BoxesCase{201, 2}, BoxesCase{-2, 0}, BoxesCase{49, 0},
                                           BoxesCase{50, 1}, BoxesCase{1210, 12}));

struct ShownCase {
    const char* name;
    Certainty certainty;
    std::int32_t before;
    std::int32_t after;
    std::int32_t boxesBefore;
    std::int32_t boxesAfter;
    std::int32_t boxesLost;
    bool error;
    // By its name: GoogleTest would otherwise print its bytes, padding that was never written
    // included.
    friend void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }
};

class ReviewInBoxes : public ::testing::TestWithParam<ShownCase> {};

// The loss shown is that of the margins shown, and an error is a loss of a whole box shown.
TEST_P(ReviewInBoxes, ShowsMarginsAndLossInWholeBoxesThatAgree) {
    const ShownCase& c = GetParam();
    const MoveReview review = reviewed(1, c.certainty, c.before, c.after);
    EXPECT_EQ(review.boxesBefore(), c.boxesBefore);
    EXPECT_EQ(review.boxesAfter(), c.boxesAfter);
    EXPECT_EQ(review.boxesLost(), c.boxesLost);
    EXPECT_EQ(review.boxesLost(), review.boxesBefore() - review.boxesAfter());
    EXPECT_EQ(review.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewInBoxes,
    ::testing::Values(
        ShownCase{"ExactLoss", Certainty::exact, 300, -100, 3, -1, 4, true},
        ShownCase{"ExactKept", Certainty::exact, -200, -200, -2, -2, 0, false},
        ShownCase{"EstimateOfTheChainsOnly", Certainty::estimate, 210, 190, 2, 2, 0, false},
        ShownCase{"EstimateOfNearlyABox", Certainty::estimate, 201, 102, 2, 1, 1, true},
        ShownCase{"EstimateWithinOneBox", Certainty::estimate, 149, 120, 1, 1, 0, false},
        ShownCase{"EstimateAcrossAHalf", Certainty::estimate, 150, 51, 2, 1, 1, true},
        ShownCase{"EstimateBelowZero", Certainty::estimate, -51, -249, -1, -2, 1, true},
        ShownCase{"Unknown", Certainty::unknown, 0, 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix
