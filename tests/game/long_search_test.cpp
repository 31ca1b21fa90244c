#include <chrono>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/driving.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Limits under which the computer's first move on the largest board would take minutes.
constexpr std::int32_t kLongDepth = 25;
constexpr std::int32_t kLongTime = 600000;

// A game of 26 × 26 dots with one human line, M13-N13, and the computer searching for player
// index 1 without an end in sight, alone or with helper threads.
class LongSearch : public ::testing::TestWithParam<std::int32_t> {
  protected:
    void SetUp() override {
        window.setDepth(kLongDepth);
        window.setTime(kLongTime);
        game.newGame(26);
        game.humanMove("M13-N13");
        humanLine = game.board().lastMove();
        window.watch(game);
        game.startAi();
        ASSERT_TRUE(waitUntilSearching(game));
        mark = window.callCount();
    }

    // After the turn: the computer played one line for player index 1, and the turn ended as
    // a completed one.
    void expectOneComputerMove() {
        const Board& board = game.board();
        ASSERT_EQ(board.historyCount(), 2);
        EXPECT_EQ(board.history()[0], humanLine);
        EXPECT_EQ(board.current(), 0);
        EXPECT_EQ(window.moveList(), historyTexts(board));
        EXPECT_THAT(window.stats(), StartsWith("time:"));
    }

    FakeWindow window;
    Game game{window, SearchSettings{GetParam(), 1}};
    std::int32_t humanLine = -1;
    std::size_t mark = 0;
};

TEST_P(LongSearch, UndoStopsItAndTakesNothingBack) {
    game.undoMove();
    ASSERT_TRUE(waitUntilIdle(game));

    expectOneComputerMove();
    EXPECT_EQ(window.count(Service::removeTopMove), 0u);
    EXPECT_EQ(game.status(), "");
}

TEST_P(LongSearch, NewGameStopsItAndStartsNoGame) {
    game.newGame(5);
    EXPECT_EQ(game.status(), "");
    ASSERT_TRUE(waitUntilIdle(game));

    expectOneComputerMove();
    EXPECT_EQ(game.board().size(), 26);
    for (const Call& call : window.callsSince(mark))
        EXPECT_NE(call.service, Service::clearMoves);

    game.newGame(5); // asked again after the turn, it starts the game
    EXPECT_EQ(game.board().size(), 5);
    EXPECT_THAT(window.moveList(), IsEmpty());
    EXPECT_EQ(game.aiPlayer(), -1);
}

TEST_P(LongSearch, MovesAndRequestsToThinkAreIgnored) {
    EXPECT_EQ(game.humanMove("A2-B2"), Refusal::thinking);
    EXPECT_EQ(game.startAi(), Refusal::thinking);
    EXPECT_EQ(game.letComputerPlay(-1), Refusal::thinking);
    EXPECT_THAT(window.callsSince(mark), IsEmpty());
    EXPECT_EQ(game.status(), kThinking);
    EXPECT_TRUE(game.thinking());

    game.undoMove();
    ASSERT_TRUE(waitUntilIdle(game));
    expectOneComputerMove();
    EXPECT_EQ(window.count(Service::readDepth), 2u); // before the turn and before its search
}

TEST_P(LongSearch, PaintingSeesThePositionFromBeforeTheTurn) {
    // The search plays and takes back lines on the game board all the while. The paints are
    // spread out so that most of them fall inside the search's tree, not at its root.
    for (int paint = 0; paint < 100 && game.thinking(); ++paint) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game.readDisplay([&](const Display& display) {
            std::int32_t drawn = 0;
            for (const Line& line : display.view.lines())
                drawn += line.isDrawn();
            ASSERT_EQ(drawn, 1);
            ASSERT_TRUE(display.view.lines()[humanLine].isDrawn());
            ASSERT_EQ(display.lastMove, humanLine);
            ASSERT_EQ(display.status, kThinking);
        });
    }

    game.undoMove();
    ASSERT_TRUE(waitUntilIdle(game));
    const std::int32_t computerLine = game.board().lastMove();
    game.readDisplay([&](const Display& display) {
        EXPECT_TRUE(display.view.lines()[computerLine].isDrawn());
        EXPECT_EQ(display.lastMove, computerLine);
        EXPECT_EQ(display.status, "");
    });
}

TEST_P(LongSearch, HaltEndsTheTurnAndEveryLaterSearch) {
    game.halt();
    ASSERT_TRUE(waitUntilIdle(game));
    expectOneComputerMove();

    // With the limits unchanged this would search for minutes.
    game.startAi();
    EXPECT_TRUE(waitUntilIdle(game));
}

// A first turn under a long time is stopped and the next one given a short time: it ends on
// that time instead of running on under the first limit. The short time still lets the first
// iteration on 26 × 26 dots end under a sanitizer on a crowded machine (300 ms did not, once):
// a turn that completes none has no move to play.
TEST_P(LongSearch, ALaterTurnEndsOnItsOwnTimeAfterAStoppedLongOne) {
    game.undoMove();
    ASSERT_TRUE(waitUntilIdle(game));
    expectOneComputerMove();

    constexpr std::int32_t kShortTime = 1500;
    window.setTime(kShortTime);
    game.humanMove("A2-B2");
    ASSERT_TRUE(game.thinking());
    ASSERT_TRUE(waitUntilIdle(game)) << "the short turn was still thinking after 30 s";
    EXPECT_EQ(game.board().historyCount(), 4);
    EXPECT_GE(game.lastThink().elapsed, kShortTime);
}

INSTANTIATE_TEST_SUITE_P(Threads, LongSearch, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param); });

// The turn is held while it reads its fields, before its search has armed the time limit; the
// stop made then ends that search as soon as it begins. Nothing was searched to its end, so the
// computer tries line 0, free here.
class StopWhileReadingTheFields : public ::testing::TestWithParam<Service> {};

TEST_P(StopWhileReadingTheFields, EndsTheTurnsSearchAtOnce) {
    FakeWindow window;
    window.setDepth(kLongDepth);
    window.setTime(kLongTime);
    Game game{window};
    game.newGame(26);
    game.humanMove("M13-N13");
    window.holdCall(GetParam(), 2); // the turn's own read, after the check before it
    game.startAi();
    ASSERT_TRUE(window.waitUntilHeld());

    game.undoMove();
    window.release();
    ASSERT_TRUE(waitUntilIdle(game)) << "the stop was lost: the search runs its full time";

    EXPECT_EQ(game.board().historyCount(), 2);
    EXPECT_EQ(game.board().lastMove(), 0);
    EXPECT_EQ(game.lastThink().depth, 1);
    EXPECT_EQ(game.lastThink().leafCount, 1);
    EXPECT_THAT(window.moveList(), ElementsAre("A1-B1", "M13-N13"));
    EXPECT_THAT(window.stats(), StartsWith("time:"));
}

INSTANTIATE_TEST_SUITE_P(Moments, StopWhileReadingTheFields,
                         ::testing::Values(Service::readTime, Service::readDepth),
                         [](const auto& info) { return std::string(serviceName(info.param)); });

class DestroyingTheGame : public ::testing::TestWithParam<bool> {};

TEST_P(DestroyingTheGame, EndsTheComputersTurnFirst) {
    FakeWindow window;
    window.setDepth(kLongDepth);
    window.setTime(kLongTime);
    auto game = std::make_unique<Game>(window, SearchSettings{4, 1}); // with helper threads
    game->newGame(26);
    game->startAi();
    if (GetParam()) {
        ASSERT_TRUE(waitUntilSearching(*game));
    }

    game.reset();

    // The turn ran to its end, its last repaint included, before the game was gone.
    const std::vector<Call> calls = window.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().service, Service::redraw);
    EXPECT_EQ(window.count(Service::addMoveText), 1u);
}

INSTANTIATE_TEST_SUITE_P(Moments, DestroyingTheGame, ::testing::Bool(), [](const auto& info) {
    return info.param ? "WhileSearching" : "RightAfterTheStart";
});

} // namespace
} // namespace lattix::testing
