#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/driving.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {
namespace {

using ::testing::_;
using ::testing::ElementsAre;

// Whole games played by two humans, each beginning with A1-B1 and then a move that passes the
// turn back to player index 0.
struct ScriptedGame {
    const char* name;
    std::int32_t size;
    std::vector<std::string> moves;
    std::int32_t scores[2];
    std::int32_t lastMover; // who drew the last line and so is to move at the end
};

const ScriptedGame kDraw{"Draw",
                         3,
                         {"A1-B1", "B2-C2", "A2-A3", "B1-B2", "A3-B3", "B1-C1", "A2-B2", "A1-A2",
                          "B2-B3", "B3-C3", "C1-C2", "C2-C3"},
                         {2, 2},
                         0};
const ScriptedGame kFirstWins{"FirstWins",
                              3,
                              {"A1-B1", "A3-B3", "B3-C3", "B1-B2", "A2-B2", "C1-C2", "B2-C2",
                               "A1-A2", "B2-B3", "B1-C1", "A2-A3", "C2-C3"},
                              {3, 1},
                              0};
const ScriptedGame kSecondWins{"SecondWins",
                               3,
                               {"A1-B1", "B1-B2", "A3-B3", "C2-C3", "B3-C3", "B2-B3", "A2-A3",
                                "B1-C1", "B2-C2", "A1-A2", "C1-C2", "A2-B2"},
                               {1, 3},
                               1};
const ScriptedGame kFirstWinsLastMoverLoses{"FirstWinsLastMoverLoses",
                                            3,
                                            {"A1-B1", "B1-C1", "A1-A2", "B2-C2", "A3-B3", "A2-B2",
                                             "C1-C2", "A2-A3", "B2-B3", "B1-B2", "B3-C3", "C2-C3"},
                                            {3, 1},
                                            1};
const ScriptedGame kOneQuad{"OneQuad", 2, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}, {0, 1}, 1};

constexpr std::int32_t kHumans = -1;

struct Result {
    const ScriptedGame* game;
    std::int32_t computer; // the computer's player index, kHumans for none
    const char* status;
};
void PrintTo(const Result& row, std::ostream* out) {
    *out << row.game->name << " with the computer as " << row.computer << ": " << row.status;
}

std::string resultName(const ::testing::TestParamInfo<Result>& info) {
    const char* sides[] = {"TwoHumans", "ComputerFirst", "ComputerSecond"};
    return std::string(info.param.game->name) + "_" + sides[info.param.computer + 1];
}

class ResultMessage : public ::testing::TestWithParam<Result> {
  protected:
    FakeWindow window;
    Game game{window};
};

// The computer takes its side, and its turn finds the depth field emptied once it has started,
// so it fails with no line played; later turns do not start with that field. The humans' script
// then plays that side's moves too, and the game ends on a human move with aiPlayer set.
TEST_P(ResultMessage, MatchesTheFinalScores) {
    const Result& row = GetParam();
    const std::vector<std::string>& moves = row.game->moves;
    game.newGame(row.game->size);
    window.setDepths({1, 0});

    // A1-B1 passes the turn to player index 1, the second move passes it back.
    const std::size_t firstMoves = row.computer == kHumans ? moves.size() : 2u - row.computer;
    const std::vector<std::string> opening(moves.begin(), moves.begin() + firstMoves);
    const std::vector<std::string> rest(moves.begin() + firstMoves, moves.end());
    ASSERT_TRUE(playMoves(game, opening));
    if (row.computer != kHumans) {
        ASSERT_EQ(game.board().current(), row.computer);
        game.startAi();
        ASSERT_TRUE(waitUntilIdle(game));
        ASSERT_EQ(game.status(), "AI-Errored");
        ASSERT_TRUE(playMoves(game, rest));
    }

    const Board& board = game.board();
    ASSERT_EQ(board.freeCount(), 0);
    EXPECT_EQ(board.score(0), row.game->scores[0]);
    EXPECT_EQ(board.score(1), row.game->scores[1]);
    EXPECT_EQ(game.aiPlayer(), row.computer);
    EXPECT_EQ(game.status(), row.status);
    EXPECT_EQ(window.moveList(), std::deque<std::string>(moves.rbegin(), moves.rend()));
    EXPECT_EQ(window.moveList(), historyTexts(board));
}

INSTANTIATE_TEST_SUITE_P(
    Games, ResultMessage,
    ::testing::Values(
        Result{&kDraw, kHumans, "   Draw   "}, Result{&kDraw, 0, "   Draw :/   "},
        Result{&kDraw, 1, "   Draw :/   "},
        Result{&kFirstWins, kHumans, "   P1 wins with 3 quads   "},
        Result{&kFirstWins, 0, "   I win >:)   "}, Result{&kFirstWins, 1, "   You win :(   "},
        Result{&kSecondWins, kHumans, "   P2 wins with 3 quads   "},
        Result{&kSecondWins, 0, "   You win :(   "}, Result{&kSecondWins, 1, "   I win >:)   "},
        Result{&kFirstWinsLastMoverLoses, kHumans, "   P1 wins with 3 quads   "},
        Result{&kFirstWinsLastMoverLoses, 0, "   I win >:)   "},
        Result{&kFirstWinsLastMoverLoses, 1, "   You win :(   "},
        Result{&kOneQuad, kHumans, "   P2 wins with 1 quads   "},
        Result{&kOneQuad, 0, "   You win :(   "}, Result{&kOneQuad, 1, "   I win >:)   "}),
    resultName);

struct FinishedGame {
    const ScriptedGame* game;
    const char* status; // worded for the last mover, who is to move
};
void PrintTo(const FinishedGame& row, std::ostream* out) {
    *out << row.game->name << ": " << row.status;
}

class AiOnAFinishedGame : public ::testing::TestWithParam<FinishedGame> {
  protected:
    FakeWindow window;
    Game game{window};
};

TEST_P(AiOnAFinishedGame, AddsNoMoveAndSpeaksForTheSideToMove) {
    const FinishedGame& row = GetParam();
    game.newGame(row.game->size);
    ASSERT_TRUE(playMoves(game, row.game->moves));
    ASSERT_EQ(game.board().current(), row.game->lastMover);
    window.watch(game);
    const std::size_t mark = window.callCount();

    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));

    EXPECT_EQ(game.status(), row.status);
    EXPECT_EQ(game.aiPlayer(), row.game->lastMover);
    EXPECT_EQ(game.board().historyCount(), std::int32_t(row.game->moves.size()));
    EXPECT_EQ(window.stats(), "Aistatistics:");
    EXPECT_THAT(window.callsSince(mark),
                ElementsAre(isCall(Service::readTime, "", _), isCall(Service::readDepth, "", _),
                            isCall(Service::redraw, "", kThinking),
                            isCall(Service::readTime, "", kThinking),
                            isCall(Service::readDepth, "", kThinking),
                            isCall(Service::redraw, "", row.status)));
}

INSTANTIATE_TEST_SUITE_P(Games, AiOnAFinishedGame,
                         ::testing::Values(FinishedGame{&kDraw, "   Draw :/   "},
                                           FinishedGame{&kFirstWins, "   I win >:)   "},
                                           FinishedGame{&kSecondWins, "   I win >:)   "},
                                           FinishedGame{&kFirstWinsLastMoverLoses,
                                                        "   You win :(   "},
                                           FinishedGame{&kOneQuad, "   I win >:)   "}),
                         [](const auto& info) { return std::string(info.param.game->name); });

TEST(ResultCheck, OneFreeLineIsNoResult) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    const std::vector<std::string> allButLast(kDraw.moves.begin(), kDraw.moves.end() - 1);
    ASSERT_TRUE(playMoves(game, allButLast));
    EXPECT_EQ(game.board().freeCount(), 1);
    EXPECT_EQ(game.status(), "");
}

} // namespace
} // namespace lattix::testing
