// The hint: the move that --solve puts first where the time lets the position be solved, the
// computer's own choice at the depth field where it does not; searched beside the game, which
// it leaves as it was, and ended at once by every command that changes the position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/hint.h"
#include "tests/game/driving.h"
#include "tests/game/fake_window.h"
#include "tests/support/exact_margins.h"

namespace lattix::testing {
namespace {

constexpr std::int32_t kAmpleTime = 600000; // ms: a bound that only a hang reaches

struct Position {
    const char* name;
    std::int32_t size;
    std::vector<std::string> moves;
    friend void PrintTo(const Position& p, std::ostream* out) { *out << p.name; }
};

const Position kSolvable[] = {
    {"TwoByTwoOpening", 2, {}},
    {"ThreeByThreeOpening", 3, {}},
    {"ThreeByThreeMiddle", 3, {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3"}},
    {"ThreeByThreeCaptureOpen", 3, {"A1-B1", "A1-A2", "B1-B2"}},
    {"FourByFourLate",
     4,
     {"A1-B1", "C4-D4", "B4-C4", "C3-C4", "A1-A2", "A4-B4", "D2-D3", "B2-B3", "A3-B3", "C2-C3",
      "D1-D2"}},
    {"FourByFourChains",
     4,
     {"A1-B1", "A1-A2", "C4-D4", "D3-D4", "A4-B4", "B3-B4", "B3-C3", "B2-C2", "B1-C1", "D2-D3",
      "C2-D2", "C1-D1"}},
};

void play(Board& board, const std::vector<std::string>& moves) {
    for (const std::string& move : moves)
        board.play(lineOf(board, move));
}

class SolvableHint : public ::testing::TestWithParam<Position> {};

TEST_P(SolvableHint, IsTheMoveThatTheSolvePutsFirstAndKeepsTheBestMargin) {
    Board board(GetParam().size, 2);
    play(board, GetParam().moves);
    const std::int32_t historyBefore = board.historyCount();
    Engine engine;
    const Hint hint = findHint(engine, board, 25, kAmpleTime);
    ASSERT_TRUE(hint.exact);
    EXPECT_EQ(hint.depth, board.freeCount());
    EXPECT_EQ(board.historyCount(), historyBefore) << "the board is left as it was";
    EXPECT_EQ(hint.position, recordOf(board)) << "the hint says what it is for";

    Engine solver;
    const MoveValues solved =
        solver.valueEveryMove(board, board.current(), board.freeCount(), kAmpleTime);
    ASSERT_TRUE(solved.complete());
    EXPECT_EQ(hint.line, solved.moves.front().line);
    EXPECT_EQ(hint.move, board.lineToText(hint.line));
    EXPECT_EQ(hint.value, solved.moves.front().value);

    test::ExactMargins minimax;
    EXPECT_EQ(100 * minimax.marginAfter(board, hint.line), hint.value);
    EXPECT_EQ(hint.value, 100 * minimax.margin(board));
}

INSTANTIATE_TEST_SUITE_P(Positions, SolvableHint, ::testing::ValuesIn(kSolvable),
                         [](const ::testing::TestParamInfo<Position>& info) {
                             return std::string(info.param.name);
                         });

// The 5 × 5 opening is not solved in three quarters of a second: the rest goes to the computer's
// search, whose move at the depth limit is the hint.
TEST(UnsolvedHint, IsTheComputersMoveAtTheDepthLimit) {
    Board board(5, 2);
    Engine engine;
    const Hint hint = findHint(engine, board, 2, 1000);
    EXPECT_FALSE(hint.exact);
    ASSERT_EQ(hint.depth, 2);
    Engine fresh;
    const ThinkResult think = fresh.think(board, 0, 2, kAmpleTime);
    EXPECT_EQ(hint.line, think.bestMove);
    EXPECT_EQ(hint.value, think.value);
    EXPECT_EQ(hint.move, board.lineToText(think.bestMove));
}

TEST(NoHint, WithoutTimeOrOnAFullBoard) {
    Engine engine;
    Board opening(3, 2);
    EXPECT_EQ(findHint(engine, opening, 25, -1).line, -1);
    Board full(2, 2);
    play(full, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
    const Hint none = findHint(engine, full, 25, kAmpleTime);
    EXPECT_EQ(none.line, -1);
    EXPECT_EQ(none.move, "");
}

// Waits, polling, until the hint's ready has been called.
bool waitForReady(const std::atomic<bool>& ready) {
    for (int k = 0; k < 30000 && !ready; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ready;
}

TEST(GameHint, IsFoundBesideTheGameAndPlaysNothing) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2"}));
    window.watch(game);
    const std::size_t mark = window.callCount();
    std::atomic<bool> ready{false};
    ASSERT_TRUE(game.startHint(25, kAmpleTime, [&] { ready = true; }));
    ASSERT_TRUE(waitForReady(ready));
    const std::optional<Hint> hint = game.takeHint();
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(hint->exact);
    EXPECT_EQ(game.board().historyCount(), 2);
    EXPECT_THAT(window.callsSince(mark), ::testing::IsEmpty()) << "nothing played or shown";
    EXPECT_FALSE(game.hinting());
    EXPECT_FALSE(game.takeHint().has_value()) << "a hint is taken once";

    Board board(3, 2);
    play(board, {"A1-B1", "A1-A2"});
    Engine solver;
    EXPECT_EQ(hint->line, solver.valueEveryMove(board, 0, 10, kAmpleTime).moves.front().line);
}

TEST(GameHint, IsRefusedWhileTheComputerThinksAndOnAFinishedGame) {
    FakeWindow window;
    Game game(window);
    game.newGame(2);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}));
    EXPECT_FALSE(game.startHint(25, kAmpleTime, {}));

    game.newGame(8);
    window.setTime(kAmpleTime);
    game.startAi();
    ASSERT_TRUE(waitUntilSearching(game));
    EXPECT_FALSE(game.startHint(25, kAmpleTime, {}));
    EXPECT_FALSE(game.hinting());
    game.undoMove(); // stops the computer's search
    EXPECT_TRUE(waitUntilIdle(game));
}

struct Change {
    const char* name;
    std::function<void(Game&)> run;
    bool applies; // the hint found before still applies after it
    friend void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }
};

class HintAfter : public ::testing::TestWithParam<Change> {};

// A hint applies while the game stands at its position: the same board and the same moves,
// however the game came back there.
TEST_P(HintAfter, AppliesWhileTheGameStandsAtItsPosition) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "A1-A2"}));
    std::atomic<bool> ready{false};
    ASSERT_TRUE(game.startHint(25, kAmpleTime, [&] { ready = true; }));
    ASSERT_TRUE(waitForReady(ready));
    const std::optional<Hint> hint = game.takeHint();
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->position, game.record());
    EXPECT_TRUE(game.hintApplies(*hint));
    GetParam().run(game);
    EXPECT_EQ(game.hintApplies(*hint), GetParam().applies);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HintAfter,
    ::testing::Values(Change{"Nothing", [](Game&) {}, true},
                      Change{"AMove", [](Game& game) { game.humanMove("B1-C1"); }, false},
                      Change{"AnUndo", [](Game& game) { game.undoMove(); }, false},
                      Change{"AMoveTakenBack",
                             [](Game& game) {
                                 game.humanMove("B1-C1");
                                 game.undoMove();
                             },
                             true},
                      Change{"ANewGame", [](Game& game) { game.newGame(3); }, false},
                      // The same line numbers on 4 × 4 dots: A1-B1 and C1-D1.
                      Change{"TheSameLinesOnAnotherBoard",
                             [](Game& game) {
                                 game.openGame({4, game.record().moves});
                             },
                             false},
                      Change{"TheSameGameOpened", [](Game& game) { game.openGame(game.record()); },
                             true}),
    [](const auto& info) { return std::string(info.param.name); });

// A hint of the opening is for that board alone: a new game of another size starts another.
TEST(GameHint, OfTheOpeningAppliesToTheOpeningOfItsBoardAlone) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    std::atomic<bool> ready{false};
    ASSERT_TRUE(game.startHint(25, kAmpleTime, [&] { ready = true; }));
    ASSERT_TRUE(waitForReady(ready));
    const std::optional<Hint> hint = game.takeHint();
    ASSERT_TRUE(hint.has_value());
    game.newGame(4);
    EXPECT_FALSE(game.hintApplies(*hint));
    game.newGame(3);
    EXPECT_TRUE(game.hintApplies(*hint));
}

// While the computer thinks, the board is its own: no hint applies, not even one of the position
// it started from.
TEST(GameHint, AppliesToNothingWhileTheComputerThinks) {
    FakeWindow window;
    Game game(window);
    game.newGame(8);
    std::atomic<bool> ready{false};
    ASSERT_TRUE(game.startHint(1, 200, [&] { ready = true; }));
    ASSERT_TRUE(waitForReady(ready));
    const std::optional<Hint> hint = game.takeHint();
    ASSERT_TRUE(hint.has_value());
    ASSERT_TRUE(game.hintApplies(*hint));
    window.setTime(kAmpleTime);
    game.startAi();
    ASSERT_TRUE(waitUntilSearching(game));
    EXPECT_FALSE(game.hintApplies(*hint));
    game.undoMove(); // stops the computer's search
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_FALSE(game.hintApplies(*hint)) << "the computer has moved";
}

struct EndingCommand {
    const char* name;
    std::function<void(std::unique_ptr<Game>&)> run;
};

class HintEndedBy : public ::testing::TestWithParam<EndingCommand> {};

// A hint of the 5 × 5 opening would search for minutes: the command ends it at once, and what
// it had found is dropped.
TEST_P(HintEndedBy, EndsAtOnceAndLeavesNoHint) {
    FakeWindow window;
    window.setDepth(1);
    auto game = std::make_unique<Game>(window);
    game->newGame(5);
    ASSERT_TRUE(playMoves(*game, {"A1-B1"}));
    std::atomic<bool> ready{false};
    ASSERT_TRUE(game->startHint(25, kAmpleTime, [&] { ready = true; }));
    ASSERT_TRUE(waitUntilSearching(*game));
    GetParam().run(game);
    EXPECT_FALSE(ready);
    if (game) {
        EXPECT_FALSE(game->hinting());
        EXPECT_FALSE(game->takeHint().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HintEndedBy,
    ::testing::Values(EndingCommand{"UndoMove",
                                    [](std::unique_ptr<Game>& game) {
                                        game->undoMove();
                                        EXPECT_EQ(game->board().historyCount(), 0);
                                    }},
                      EndingCommand{"NewGame",
                                    [](std::unique_ptr<Game>& game) {
                                        game->newGame(3);
                                        EXPECT_EQ(game->board().size(), 3);
                                    }},
                      EndingCommand{"HumanMove",
                                    [](std::unique_ptr<Game>& game) {
                                        game->humanMove("B1-C1");
                                        EXPECT_EQ(game->board().historyCount(), 2);
                                    }},
                      // The computer's first search is not cut short by the hint's stop: with A1-B1
                      // drawn, a search that found nothing would end the turn in "AI-Errored".
                      EndingCommand{"StartAi",
                                    [](std::unique_ptr<Game>& game) {
                                        game->startAi();
                                        EXPECT_FALSE(game->hinting());
                                        ASSERT_TRUE(waitUntilIdle(*game));
                                        EXPECT_GE(game->board().historyCount(), 2);
                                        EXPECT_EQ(game->status(), "");
                                    }},
                      EndingCommand{"Destruction",
                                    [](std::unique_ptr<Game>& game) { game.reset(); }}),
    [](const ::testing::TestParamInfo<EndingCommand>& info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lattix::testing
