#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ai/search/ordering.h"
#include "tests/game/driving.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A game of 4 × 4 dots in which the computer has taken player index 1 and failed its turn:
// line A1-B1 is drawn, aiPlayer is 1 and the status reads "AI-Errored". Every field that a
// new game resets has left its starting value.
class PlayedGame : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setDepths({1, 0}); // emptied once the turn has started: it plays no line
        ASSERT_TRUE(playMoves(game, {"A1-B1"}));
        game.startAi();
        ASSERT_TRUE(waitUntilIdle(game));
        ASSERT_EQ(game.status(), "AI-Errored");
        ASSERT_EQ(game.aiPlayer(), 1);
        window.watch(game);
        mark = window.callCount();
    }

    FakeWindow window;
    Game game{window};
    std::size_t mark = 0;
};

class NewGameSize : public PlayedGame, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(NewGameSize, StartsAFreshGameOfThatSize) {
    const std::int32_t n = GetParam();
    EXPECT_EQ(game.newGame(n), Refusal::none);

    const Board& board = game.board();
    EXPECT_EQ(board.size(), n);
    EXPECT_EQ(board.lineCount(), 2 * n * n - 2 * n);
    EXPECT_EQ(board.quadCount(), (n - 1) * (n - 1));
    EXPECT_EQ(board.freeCount(), board.lineCount());
    EXPECT_EQ(board.current(), 0);
    EXPECT_EQ(board.score(0) + board.score(1), 0);
    EXPECT_EQ(game.aiPlayer(), -1);
    EXPECT_EQ(game.status(), "");
    EXPECT_THAT(window.moveList(), IsEmpty());
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::clearMoves, "", ""), isCall(Service::redraw, "", "")));
    game.readDisplay([&](const Display& display) {
        EXPECT_EQ(display.view.size(), n);
        EXPECT_EQ(display.lastMove, -1);
        for (const Line& line : display.view.lines())
            EXPECT_FALSE(line.isDrawn());
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewGameSize, ::testing::Values(2, 5, 26));

class RefusedSize : public PlayedGame, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(RefusedSize, ChangesNothingButTheStatus) {
    EXPECT_EQ(game.newGame(GetParam()), Refusal::badSize);

    EXPECT_EQ(game.status(), "");
    EXPECT_THAT(window.callsSince(mark), IsEmpty()); // not even a repaint
    EXPECT_EQ(game.board().size(), 4);
    EXPECT_EQ(game.board().historyCount(), 1);
    EXPECT_EQ(game.aiPlayer(), 1);
    EXPECT_THAT(window.moveList(), ElementsAre("A1-B1"));
    game.readDisplay([](const Display& display) {
        EXPECT_EQ(display.view.size(), 4);
        EXPECT_TRUE(display.view.lines()[0].isDrawn());
        EXPECT_EQ(display.lastMove, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(OutsideTwoToTwentySix, RefusedSize, ::testing::Values(27, 1, 0, -3),
                         [](const auto& info) {
                             const std::int32_t size = info.param;
                             return size < 0 ? "minus" + std::to_string(-size)
                                             : std::to_string(size);
                         });

TEST_F(PlayedGame, TwoHumansFinishingAfterANewGameGetTheTwoPlayerMessage) {
    game.newGame(2);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}));
    EXPECT_EQ(game.status(), "   P2 wins with 1 quads   ");
}

class HumanMove : public ::testing::Test {
  protected:
    void SetUp() override {
        window.watch(game);
        mark = window.callCount();
    }

    FakeWindow window;
    Game game{window};
    std::size_t mark = 0;
};

TEST_F(HumanMove, ListsTheTextAsTypedAndShowsTheLine) {
    game.humanMove("B1-A1"); // the dots in either order: this names A1-B1

    const std::int32_t line = game.board().lastMove();
    EXPECT_EQ(game.board().lineToText(line), "A1-B1");
    EXPECT_THAT(window.moveList(), ElementsAre("B1-A1"));
    EXPECT_THAT(window.callsSince(mark), ElementsAre(isCall(Service::addMoveText, "B1-A1", ""),
                                                     isCall(Service::redraw, "", "")));
    EXPECT_EQ(game.board().current(), 1);
    game.readDisplay([&](const Display& display) {
        EXPECT_EQ(display.lastMove, line);
        EXPECT_EQ(display.view.lines()[line].owner, 1);
        EXPECT_EQ(display.status, "");
    });
}

TEST_F(HumanMove, DebugShowsTheChainCountBeforeTheRepaint) {
    struct Case {
        std::vector<std::string> moves;
        std::string status;
    };
    const Case cases[] = {
        {{"A1-B1"}, "chains: 0"},
        {{"A1-B1", "A1-A2"}, "chains: 1"},
        {{"A1-B1", "A1-A2", "B1-B2"}, "chains: 0"}, // the quad now has three sides
        {{"A2-B2", "A1-B1", "A3-B3"}, "chains: 2"},
    };
    game.debug = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + " after " + c.moves.back());
        game.newGame(4);
        ASSERT_TRUE(playMoves(game, c.moves));
        EXPECT_EQ(game.status(), c.status);
        EXPECT_EQ(game.status(), "chains: " + std::to_string(game.board().chainCount()));
        const std::vector<Call> calls = window.calls();
        EXPECT_THAT(calls.back(), isCall(Service::redraw, "", c.status));
    }
}

TEST_F(HumanMove, WithoutDebugLeavesTheStatusAlone) {
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2"}));
    EXPECT_EQ(game.status(), "");
}

TEST_F(HumanMove, DebugGivesWayToTheResultWhenTheMoveEndsTheGame) {
    game.debug = true;
    game.newGame(2);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2"}));
    ASSERT_EQ(game.status(), "chains: 0");
    game.humanMove("A2-B2");
    EXPECT_EQ(game.status(), "   P2 wins with 1 quads   ");
}

struct RefusedText {
    const char* name;
    const char* text;
    Refusal refusal = Refusal::noLine;
};
void PrintTo(const RefusedText& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class RefusedMove : public HumanMove, public ::testing::WithParamInterface<RefusedText> {};

TEST_P(RefusedMove, ChangesNothing) {
    game.debug = true;
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2"}));
    ASSERT_EQ(game.status(), "chains: 1");
    const std::size_t before = window.callCount();

    EXPECT_EQ(game.humanMove(GetParam().text), GetParam().refusal);

    EXPECT_EQ(game.status(), "chains: 1");
    EXPECT_EQ(window.callCount(), before);
    EXPECT_EQ(window.moveList().size(), 2u);
    EXPECT_EQ(game.board().historyCount(), 2);
    EXPECT_EQ(game.board().current(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedMove,
    ::testing::Values(RefusedText{"DrawnLine", "A1-B1", Refusal::drawnLine},
                      RefusedText{"DrawnLineTheOtherWay", "A2-A1", Refusal::drawnLine},
                      RefusedText{"RowFarPastTheEdge", "A1-A9"}, RefusedText{"Empty", ""},
                      RefusedText{"OneDotOnly", "A1"}, RefusedText{"LowerCase", "a1-b1"},
                      RefusedText{"BelowTheBoard", "A5-B5"}, RefusedText{"AboveTheBoard", "A0-B0"},
                      RefusedText{"ColumnPastTheEdge", "E1-E2"},
                      RefusedText{"RowPastTheEdgeIntoTheNext", "D1-E1"},
                      RefusedText{"TwoDotsApart", "B2-D2"}),
    [](const auto& info) { return std::string(info.param.name); });

// On 5 × 5 dots, texts that once drew another line: past the last column, into the next row,
// and the dots right to left.
TEST_F(HumanMove, OnFiveByFiveOnlyTheNamedLineIsDrawn) {
    game.newGame(5);
    EXPECT_EQ(game.humanMove("F1-F2"), Refusal::noLine);
    EXPECT_EQ(game.humanMove("E1-F1"), Refusal::noLine);
    EXPECT_EQ(game.board().historyCount(), 0);
    EXPECT_EQ(game.humanMove("C3-B3"), Refusal::none);
    EXPECT_EQ(game.board().lineToText(game.board().lastMove()), "B3-C3");
    EXPECT_THAT(window.moveList(), ElementsAre("C3-B3"));
}

TEST_F(HumanMove, UndoTakesBackOneLineAndEmptiesTheStatus) {
    game.debug = true;
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2"}));
    const std::size_t before = window.callCount();

    game.undoMove();

    EXPECT_THAT(window.callsSince(before),
                ElementsAre(isCall(Service::removeTopMove, "", "chains: 1"),
                            isCall(Service::redraw, "", "chains: 1")));
    EXPECT_EQ(game.status(), "");
    EXPECT_THAT(window.moveList(), ElementsAre("A1-B1"));
    EXPECT_EQ(game.board().historyCount(), 1);
    EXPECT_EQ(game.board().current(), 1); // the player who drew the line draws again
    game.readDisplay([&](const Display& display) {
        EXPECT_FALSE(display.view.lines()[lineOf(display.view, "A1-A2")].isDrawn());
        EXPECT_EQ(display.lastMove, 0);
    });
}

TEST_F(HumanMove, UndoWithNoMoveDoesNothing) {
    game.undoMove();
    EXPECT_THAT(window.callsSince(mark), IsEmpty());
    EXPECT_EQ(game.board().historyCount(), 0);
}

TEST_F(HumanMove, PlayGoesOnAfterTheEndIsTakenBack) {
    game.newGame(2);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}));
    ASSERT_EQ(game.status(), "   P2 wins with 1 quads   ");

    game.undoMove();
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(game.board().freeCount(), 1);
    EXPECT_EQ(game.board().current(), 1);

    game.humanMove("A2-B2");
    EXPECT_EQ(game.status(), "   P2 wins with 1 quads   ");
}

// The score and the side to move go with the snapshot: while the computer's turn runs, they are
// those of the position the board area still shows.
TEST(Standing, IsThatOfThePositionShown) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}));
    const auto expectStanding = [&](std::int32_t p1, std::int32_t p2, std::int32_t toMove,
                                    std::int32_t freeLines) {
        const Standing standing = game.standing();
        EXPECT_EQ(standing.scores[0], p1);
        EXPECT_EQ(standing.scores[1], p2);
        EXPECT_EQ(standing.toMove, toMove);
        EXPECT_EQ(standing.freeLines, freeLines);
    };
    expectStanding(0, 1, 1, 8); // the second player closed the first quad and moves again

    window.holdCall(Service::addMoveText, 1); // after the computer's first move
    game.startAi();
    ASSERT_TRUE(window.waitUntilHeld());
    expectStanding(0, 1, 1, 8);
    window.release();
    ASSERT_TRUE(waitUntilIdle(game));
    const Board& board = game.board();
    expectStanding(board.score(0), board.score(1), board.current(), board.freeCount());
    EXPECT_LT(board.freeCount(), 8);
}

// Checks that the display gives each line's ordering key of board's position.
void expectOrderKeysOf(const Game& game, const Board& board) {
    game.readDisplay([&](const Display& display) {
        ASSERT_EQ(display.orderKeys.size(), std::size_t(board.lineCount()));
        for (const Line& line : board.lines())
            EXPECT_EQ(display.orderKeys[std::size_t(line.index)], orderScore(line))
                << board.lineToText(line.index);
    });
}

// The debug labels' keys go with the snapshot, as the score does: while the computer's turn
// runs, they are those of the position the board area still shows.
TEST(DisplayOrderKeys, AreThoseOfTheLinesOfThePositionShown) {
    FakeWindow window;
    Game game(window);
    expectOrderKeysOf(game, game.board());
    game.newGame(3);
    expectOrderKeysOf(game, game.board());
    const std::vector<std::string> moves = {"A1-B1", "A1-A2", "B1-B2"};
    ASSERT_TRUE(playMoves(game, moves));
    expectOrderKeysOf(game, game.board());
    // Relative to the base of 12, the line count: a line drawn is 100, and A2-B2, which closes
    // the quad of three sides, 1.
    game.readDisplay([&](const Display& display) {
        EXPECT_EQ(display.orderKeys[std::size_t(lineOf(game.board(), "A1-B1"))], 112);
        EXPECT_EQ(display.orderKeys[std::size_t(lineOf(game.board(), "A2-B2"))], 13);
    });

    Board shown(3, 2);
    for (const std::string& move : moves)
        shown.play(lineOf(shown, move));
    window.holdCall(Service::addMoveText, 1); // after the computer's first move
    game.startAi();
    ASSERT_TRUE(window.waitUntilHeld());
    expectOrderKeysOf(game, shown);
    window.release();
    ASSERT_TRUE(waitUntilIdle(game));
    ASSERT_GT(game.board().historyCount(), 3);
    expectOrderKeysOf(game, game.board());
}

} // namespace
} // namespace lattix::testing
