// Going back to a move of a record: by undo while the game stands on the record's line at or past
// it, else by opening the record up to there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/driving.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {
namespace {

constexpr std::int32_t kAmpleTime = 600000; // ms: a bound that only a hang reaches

// Six moves on 3 × 3 dots, none of which closes a quad.
const std::vector<std::string> kLine = {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3", "A3-B3"};

GameRecord lineRecord() {
    const Board board(3, 2);
    GameRecord record{3, {}};
    for (const std::string& text : kLine)
        record.moves.push_back(lineOf(board, text));
    return record;
}

struct GoingBack {
    const char* name;
    std::int32_t size; // of the game before
    std::vector<std::string> played;
    std::int32_t moveCount;
    std::int32_t undos; // that take the game there; −1: the record is opened instead
    friend void PrintTo(const GoingBack& c, std::ostream* out) { *out << c.name; }
};

class GoBackTo : public ::testing::TestWithParam<GoingBack> {};

TEST_P(GoBackTo, ShowsThePositionAfterTheRecordsFirstMoves) {
    FakeWindow window;
    Game game(window);
    game.newGame(GetParam().size);
    ASSERT_TRUE(playMoves(game, GetParam().played));
    const std::size_t mark = window.callCount();
    const GameRecord record = lineRecord();
    EXPECT_TRUE(game.goBackTo(record, GetParam().moveCount));

    const GameRecord expected{3,
                              {record.moves.begin(), record.moves.begin() + GetParam().moveCount}};
    EXPECT_EQ(game.record(), expected);
    EXPECT_EQ(window.moveList(), historyTexts(game.board()));
    std::size_t undone = 0;
    std::size_t cleared = 0;
    for (const Call& call : window.callsSince(mark)) {
        undone += call.service == Service::removeTopMove;
        cleared += call.service == Service::clearMoves;
    }
    const bool opened = GetParam().undos < 0;
    EXPECT_EQ(undone, opened ? 0u : std::size_t(GetParam().undos));
    EXPECT_EQ(cleared, opened ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, GoBackTo,
    ::testing::Values(GoingBack{"PastItByUndo", 3, kLine, 2, 4},
                      GoingBack{"ToTheStartByUndo", 3, kLine, 0, 6},
                      GoingBack{"AtItChangesNothing", 3, {"A1-B1", "A1-A2", "B3-C3"}, 3, 0},
                      GoingBack{"BeforeItByOpening", 3, {"A1-B1"}, 4, -1},
                      GoingBack{"ToTheEndByOpening", 3, {"A1-B1", "A1-A2"}, 6, -1},
                      // The line is the record's first moves only: past them the game may differ.
                      GoingBack{"PastItOffTheLineByUndo", 3, {"A1-B1", "B1-C1", "A1-A2"}, 1, 2},
                      GoingBack{"OffTheLineByOpening", 3, {"A1-B1", "B1-C1", "A1-A2"}, 2, -1},
                      GoingBack{"OnAnotherBoardByOpening", 4, {"A1-B1", "A1-A2"}, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoBackTo, RefusesAMoveOutsideTheRecord) {
    FakeWindow window;
    Game game(window);
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, kLine));
    const std::size_t mark = window.callCount();
    for (const std::int32_t moveCount : {-1, 7}) {
        EXPECT_FALSE(game.goBackTo(lineRecord(), moveCount)) << moveCount;
    }
    EXPECT_EQ(game.board().historyCount(), 6);
    EXPECT_EQ(window.callCount(), mark) << "nothing shown";
}

TEST(GoBackTo, IsRefusedWhileTheComputerThinks) {
    FakeWindow window;
    window.setTime(kAmpleTime);
    Game game(window);
    game.newGame(8);
    game.startAi();
    ASSERT_TRUE(waitUntilSearching(game));
    EXPECT_FALSE(game.goBackTo(lineRecord(), 0));
    game.undoMove(); // stops the computer's search
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_EQ(game.board().size(), 8);
}

} // namespace
} // namespace lattix::testing
