#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/board/board_checks.h"
#include "tests/game/driving.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

class AiTurn : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setDepth(3);
        window.setTime(5000);
        window.watch(game);
    }

    FakeWindow window;
    Game game{window};
};

// The statistics text of the last computer turn, formatted from the searcher's fields.
std::string debugStats(const ThinkResult& think) {
    return "l:" + std::to_string(think.leafCount) + "\nn:" + std::to_string(think.nodeCount) +
           "\na:" + std::to_string(think.lastValue) + "\nd:" + std::to_string(think.depth) +
           "\nt:" + std::to_string(think.elapsed);
}

TEST_F(AiTurn, OnAFreshGamePlaysOneMoveAndShowsTheTime) {
    const std::size_t mark = window.callCount();
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));

    const Board& board = game.board();
    ASSERT_EQ(board.historyCount(), 1); // no first move completes a quad
    const std::string move = board.lineToText(board.lastMove());
    const std::string stats = "time:" + std::to_string(game.lastThink().elapsed);
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::readTime, "", ""), isCall(Service::readDepth, "", ""),
                            isCall(Service::redraw, "", kThinking),
                            isCall(Service::readTime, "", kThinking),
                            isCall(Service::readDepth, "", kThinking),
                            isCall(Service::addMoveText, move, kThinking),
                            // the statistics pass through the status on their way
                            isCall(Service::setStats, stats, stats),
                            isCall(Service::redraw, "", "")));
    EXPECT_EQ(window.stats(), stats);
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(game.aiPlayer(), 0);
    EXPECT_EQ(board.current(), 1);
    game.readDisplay([&](const Display& display) {
        EXPECT_EQ(display.lastMove, board.lastMove());
        EXPECT_TRUE(display.view.lines()[board.lastMove()].isDrawn());
    });
}

TEST_F(AiTurn, WithDebugShowsFiveLabelledLines) {
    game.debug = true;
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));

    const std::string stats = window.stats();
    EXPECT_THAT(stats, MatchesRegex("l:[0-9]+\nn:[0-9]+\na:-?[0-9]+\nd:3\nt:[0-9]+"));
    EXPECT_EQ(stats, debugStats(game.lastThink()));
    EXPECT_EQ(game.status(), "");
}

// Switched on, the computer plays the solver's proof of the 4 × 4 opening, and the statistics
// end with its margin; the switch waits for the end of a turn.
TEST_F(AiTurn, WithTheExactEndgameShowsTheProvenMarginAndSwitchesOnlyBetweenTurns) {
    game.debug = true;
    window.setDepth(60); // the search alone would take far longer than the proof
    ASSERT_TRUE(game.useExactEndgame(true));
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_TRUE(game.lastThink().solved);
    EXPECT_EQ(window.stats(),
              debugStats(game.lastThink()) + "\nx:" + std::to_string(game.lastThink().margin));

    game.newGame(8);
    window.setTime(600'000);
    game.startAi();
    ASSERT_TRUE(waitUntilSearching(game));
    EXPECT_FALSE(game.useExactEndgame(false));
    EXPECT_TRUE(game.exactEndgame());
    game.undoMove(); // the computer moves at once
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_FALSE(game.lastThink().solved);
    EXPECT_TRUE(game.useExactEndgame(false));
    EXPECT_FALSE(game.exactEndgame());
}

TEST_F(AiTurn, AskedAgainTakesTheOtherSideForTheRestOfTheGame) {
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_EQ(game.board().current(), 1);

    game.startAi(); // now for player index 1
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_EQ(game.aiPlayer(), 1);
    ASSERT_EQ(game.board().historyCount(), 2);
    ASSERT_EQ(game.board().current(), 0);

    // A human move for player index 0 hands the move to the computer's side, which answers.
    const std::size_t searches = window.count(Service::readDepth);
    const std::int32_t human = game.board().freeIndices()[0];
    game.humanMove(game.board().lineToText(human));
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_GT(window.count(Service::readDepth), searches);
    EXPECT_GE(game.board().historyCount(), 4);
    EXPECT_EQ(game.board().current(), 0);
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
}

struct Limits {
    const char* name;
    std::int32_t depth;
    std::int32_t timeMs;
    Refusal refusal;
    friend void PrintTo(const Limits& row, std::ostream* out) { *out << row.name; }
};

class NoSearchLimits : public AiTurn, public ::testing::WithParamInterface<Limits> {};

// A field that holds no number reads as 0: the turn does not start, and no line is played.
TEST_P(NoSearchLimits, StartNoTurn) {
    ASSERT_TRUE(playMoves(game, {"B1-C1"}));
    window.setDepth(GetParam().depth);
    window.setTime(GetParam().timeMs);
    const std::size_t mark = window.callCount();

    EXPECT_EQ(game.startAi(), GetParam().refusal);

    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(game.aiPlayer(), -1);
    EXPECT_EQ(game.status(), "");
    EXPECT_THAT(window.moveList(), ElementsAre("B1-C1"));
    EXPECT_EQ(window.stats(), "Aistatistics:");
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::readTime, "", ""), isCall(Service::readDepth, "", "")));
}

INSTANTIATE_TEST_SUITE_P(Fields, NoSearchLimits,
                         ::testing::Values(Limits{"DepthZero", 0, 5000, Refusal::badDepth},
                                           Limits{"DepthNegative", -4, 5000, Refusal::badDepth},
                                           Limits{"TimeZero", 3, 0, Refusal::badTime},
                                           Limits{"TimeNegative", 3, -1, Refusal::badTime},
                                           Limits{"BothZero", 0, 0, Refusal::badDepth}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiTurn, AHumanMoveThatHandsOverToNoSearchLimitsSaysSo) {
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_EQ(game.board().current(), 1);
    ASSERT_TRUE(playMoves(game, {game.board().lineToText(game.board().freeIndices()[0])}));
    ASSERT_EQ(game.board().current(), 1);
    window.setTime(0);
    const std::int32_t human = game.board().freeIndices()[0];

    EXPECT_EQ(game.humanMove(game.board().lineToText(human)), Refusal::badTime);

    EXPECT_EQ(game.board().lastMove(), human); // the move is played, the turn not started
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(game.board().current(), 0);
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
}

TEST_F(AiTurn, LetComputerPlayTheSecondSideWaitsForTheFirstMove) {
    EXPECT_EQ(game.letComputerPlay(1), Refusal::none);
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(game.aiPlayer(), 1);
    EXPECT_EQ(game.board().historyCount(), 0);

    game.humanMove("B2-C2");
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_GE(game.board().historyCount(), 2);
    EXPECT_EQ(game.board().current(), 0);
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
}

TEST_F(AiTurn, LetComputerPlayTheSideToMoveStartsItsTurn) {
    EXPECT_EQ(game.letComputerPlay(0), Refusal::none);
    EXPECT_TRUE(game.thinking() || game.board().historyCount() > 0);
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_EQ(game.aiPlayer(), 0);
    EXPECT_EQ(game.board().historyCount(), 1);
    EXPECT_EQ(game.board().current(), 1);
    EXPECT_THAT(window.stats(), StartsWith("time:"));

    // Neither side: a human move starts no turn.
    EXPECT_EQ(game.letComputerPlay(-1), Refusal::none);
    EXPECT_EQ(game.aiPlayer(), -1);
    game.humanMove(game.board().lineToText(game.board().freeIndices()[0]));
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(game.board().historyCount(), 2);
}

TEST_F(AiTurn, LetComputerPlayWithNoDepthTakesTheSideButStartsNoTurn) {
    window.setDepth(0);
    EXPECT_EQ(game.letComputerPlay(0), Refusal::badDepth);
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(game.aiPlayer(), 0);
    EXPECT_EQ(game.board().historyCount(), 0);
    EXPECT_EQ(game.status(), "");
}

// Two humans finished a game of 2 × 2 dots, P2 with the quad; the computer's side then words
// the result for it.
TEST_F(AiTurn, LetComputerPlayOnAFinishedGameWordsTheResultAnew) {
    game.newGame(2);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}));
    ASSERT_EQ(game.status(), "   P2 wins with 1 quads   ");
    const std::size_t mark = window.callCount();

    EXPECT_EQ(game.letComputerPlay(1), Refusal::none);
    EXPECT_EQ(game.status(), "   I win >:)   ");
    EXPECT_EQ(game.letComputerPlay(0), Refusal::none);
    EXPECT_EQ(game.status(), "   You win :(   ");
    EXPECT_EQ(game.letComputerPlay(-1), Refusal::none);
    EXPECT_EQ(game.status(), "   P2 wins with 1 quads   ");
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(window.count(Service::addMoveText), 4u);
    EXPECT_EQ(window.count(Service::readDepth), 0u);
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::redraw, "", "   I win >:)   "),
                            isCall(Service::redraw, "", "   You win :(   "),
                            isCall(Service::redraw, "", "   P2 wins with 1 quads   ")));
}

// A chain of 75 quads open at one end on 26 × 26 dots (tests/board/board_checks.h): the
// computer takes all of them, one search per capture, each with some 1,200 lines on every
// node of its longest path, and then moves once more.
TEST_F(AiTurn, TakesALongChainWhole) {
    Board snake(26);
    lattix::test::drawSnake(snake);
    std::vector<std::string> texts;
    for (const std::int32_t line : snake.history())
        texts.push_back(snake.lineToText(line));
    game.newGame(26);
    ASSERT_TRUE(playMoves(game, texts));
    ASSERT_EQ(game.board().historyCount(), 103);
    const std::int32_t computer = game.board().current();
    window.setDepth(1);

    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(game.board().score(computer), 75);
    EXPECT_EQ(game.board().historyCount(), 103 + 76);
    EXPECT_NE(game.board().current(), computer);
}

// A game of 3 × 3 dots with A1-B1, C2-C3 and B3-C3 free and player index 1 to move, at 1 : 1.
// A1-B1 completes the top-left quad, after which either of the other two lines gives the last
// quad away: the computer's best turn is two moves long.
class TwoMoveTurn : public AiTurn {
  protected:
    void SetUp() override {
        AiTurn::SetUp();
        game.newGame(3);
        ASSERT_TRUE(playMoves(game, {"A1-A2", "C1-C2", "A2-A3", "A3-B3", "B1-C1", "B1-B2", "B2-C2",
                                     "B2-B3", "A2-B2"}));
        ASSERT_EQ(game.board().current(), 1);
        ASSERT_EQ(game.board().freeCount(), 3);
        lastHumanLine = game.board().lastMove();
    }

    std::int32_t lastHumanLine = -1;
};

TEST_F(TwoMoveTurn, ListsEachMoveAndShowsTheBoardOnlyAtTheEnd) {
    const std::size_t mark = window.callCount();
    window.holdCall(Service::readTime, 3); // before the search for the second move
    game.startAi();
    ASSERT_TRUE(window.waitUntilHeld());

    EXPECT_THAT(window.moveList(), ElementsAre("A1-B1", "A2-B2", "B2-B3", "B2-C2", "B1-B2", "B1-C1",
                                               "A3-B3", "A2-A3", "C1-C2", "A1-A2"));
    game.readDisplay([&](const Display& display) {
        EXPECT_FALSE(display.view.lines()[0].isDrawn()); // A1-B1 is played but not shown yet
        EXPECT_EQ(display.view.quads()[0].owner, 0);
        EXPECT_EQ(display.lastMove, lastHumanLine);
        EXPECT_EQ(display.status, kThinking);
    });
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::readTime, "", ""), isCall(Service::readDepth, "", ""),
                            isCall(Service::redraw, "", kThinking),
                            isCall(Service::readTime, "", kThinking),
                            isCall(Service::readDepth, "", kThinking),
                            isCall(Service::addMoveText, "A1-B1", kThinking),
                            isCall(Service::readTime, "", kThinking)));
    window.release();
    ASSERT_TRUE(waitUntilIdle(game));

    const Board& board = game.board();
    const std::string second = board.lineToText(board.lastMove());
    EXPECT_THAT(second, AnyOf("C2-C3", "B3-C3"));
    const std::string stats = window.stats();
    EXPECT_THAT(stats, StartsWith("time:"));
    EXPECT_THAT(
        window.callsSince(mark),
        ElementsAre(
            isCall(Service::readTime, "", ""), isCall(Service::readDepth, "", ""),
            isCall(Service::redraw, "", kThinking), isCall(Service::readTime, "", kThinking),
            isCall(Service::readDepth, "", kThinking),
            isCall(Service::addMoveText, "A1-B1", kThinking),
            isCall(Service::readTime, "", kThinking), isCall(Service::readDepth, "", kThinking),
            isCall(Service::addMoveText, second, kThinking),
            isCall(Service::setStats, stats, stats), isCall(Service::redraw, "", "")));
    game.readDisplay([&](const Display& display) {
        for (std::int32_t i = 0; i < board.lineCount(); ++i)
            EXPECT_EQ(display.view.lines()[i].owner, board.lines()[i].owner) << "line " << i;
        EXPECT_EQ(display.view.quads()[0].owner, 2);
        EXPECT_EQ(display.lastMove, board.lastMove());
    });
    EXPECT_EQ(board.current(), 0);

    // The human takes the quad given away, and the game ends level.
    game.humanMove(second == "C2-C3" ? "B3-C3" : "C2-C3");
    EXPECT_EQ(game.status(), "   Draw :/   ");
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(window.moveList(), historyTexts(board));
}

TEST_F(TwoMoveTurn, UndoTakesBackOnlyTheLastLineAndStartsNoTurn) {
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_EQ(game.board().freeCount(), 1);
    const std::size_t searches = window.count(Service::readDepth);

    game.undoMove();

    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(window.count(Service::readDepth), searches);
    EXPECT_EQ(game.board().freeCount(), 2);
    EXPECT_EQ(game.board().current(), 1); // the computer's side, left to the user
    EXPECT_EQ(game.aiPlayer(), 1);
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(window.moveList().front(), "A1-B1");
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
}

// A field emptied during a turn ends it before its next search: the lines played stay, the
// statistics are not shown, and the computer's side is left to move.
TEST_F(TwoMoveTurn, AFieldEmptiedDuringTheTurnEndsItWithNoFurtherLine) {
    window.setDepths({3, 3, 0}); // the check, the first search, the second search
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));

    EXPECT_EQ(game.status(), "AI-Errored");
    EXPECT_EQ(window.moveList().front(), "A1-B1");
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
    EXPECT_EQ(game.board().freeCount(), 2);
    EXPECT_EQ(game.board().current(), 1);
    EXPECT_EQ(window.stats(), "Aistatistics:");

    // The user may move for the computer's side; that hands the move on and starts no turn.
    const std::size_t searches = window.count(Service::readDepth);
    EXPECT_EQ(game.humanMove("C2-C3"), Refusal::none);
    EXPECT_FALSE(game.thinking());
    EXPECT_EQ(window.count(Service::readDepth), searches);
    EXPECT_EQ(game.board().current(), 0);
    EXPECT_EQ(game.status(), "AI-Errored");
}

TEST_F(AiTurn, DrawingTheLastLineLeavesTheResultAndTheOldStatistics) {
    game.newGame(3);
    game.startAi(); // a turn that shows its statistics, in a game of its own
    ASSERT_TRUE(waitUntilIdle(game));
    const std::string stats = window.stats();
    ASSERT_THAT(stats, StartsWith("time:"));

    // The computer takes player index 1 and its turn fails at once; later turns do not start
    // with the depth field empty, and the script plays that side too.
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, {"B1-C1"}));
    window.setDepths({1, 0});
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_EQ(game.status(), "AI-Errored");
    ASSERT_EQ(game.aiPlayer(), 1);
    ASSERT_TRUE(playMoves(
        game, {"A1-B1", "A1-A2", "B1-B2", "B2-C2", "A2-A3", "B2-B3", "C1-C2", "A3-B3", "A2-B2"}));
    ASSERT_EQ(game.board().current(), 0);
    ASSERT_EQ(game.board().freeCount(), 2);
    ASSERT_EQ(game.board().score(0), 2);
    ASSERT_EQ(game.board().score(1), 1);

    // C2-C3 gives the last quad away, and the computer takes it with the last line.
    window.setDepth(4);
    const std::size_t mark = window.callCount();
    game.humanMove("C2-C3");
    ASSERT_TRUE(waitUntilIdle(game));

    EXPECT_EQ(game.board().freeCount(), 0);
    EXPECT_EQ(game.status(), "   Draw :/   ");
    EXPECT_EQ(window.stats(), stats);
    EXPECT_EQ(window.count(Service::setStats), 1u);
    EXPECT_THAT(
        window.callsSince(mark),
        ElementsAre(
            isCall(Service::addMoveText, "C2-C3", "AI-Errored"),
            isCall(Service::redraw, "", "AI-Errored"), isCall(Service::readTime, "", "AI-Errored"),
            isCall(Service::readDepth, "", "AI-Errored"), isCall(Service::redraw, "", kThinking),
            isCall(Service::readTime, "", kThinking), isCall(Service::readDepth, "", kThinking),
            isCall(Service::addMoveText, "B3-C3", kThinking),
            isCall(Service::readTime, "", kThinking), isCall(Service::readDepth, "", kThinking),
            isCall(Service::redraw, "", "   Draw :/   ")));
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
}

} // namespace
} // namespace lattix::testing
