// The hint through the real window: Ctrl+H or the menu puts the move that --solve puts first
// into the move field and plays nothing; Undo, New Game and closing end it at once.
#include <QAction>
#include <QMenu>

#include <functional>
#include <string>

#include "ai/engine.h"
#include "tests/ui/window_fixture.h"
#include "ui/game_menu.h"

namespace lattix::test {
namespace {

// Helpers for the hint tests on top of the shared window fixture. The expected move is worked out
// on a board and an engine of the test's own, so the window's hint is compared with a separate
// search.
class HintTest : public WindowTest {
  public:
    // The move that --solve puts first for the game's position.
    std::string solvedMove() {
        Board board(game->board().size(), 2);
        // The moves are replayed in the order played, because whoever closes a quad moves again:
        // in another order the player to move and the quads' owners could differ.
        for (const std::int32_t line : game->board().history())
            board.play(line);
        Engine engine;
        // The number of free lines goes in with the time, so the search may look as far as the end
        // of the game. It runs on this thread and blocks until it has its values.
        const MoveValues values =
            engine.valueEveryMove(board, board.current(), board.freeCount(), 600000);
        // front() needs at least one move, so the position must still have a free line.
        return board.lineToText(values.moves.front().line);
    }

    void newGame(const char* size) {
        window.sizeEdit->setText(size);
        press(window.newGameButton);
    }

    // The key goes to a text field and not to the window itself, so the shortcut has to work while
    // the user is in a field.
    void ctrlH() { QTest::keyClick(window.depthEdit, Qt::Key_H, Qt::ControlModifier); }

    // Chooses the item as a user does, by a right click on the board and a left click in the menu.
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void choosePerfectEndgame() {
        QMenu& menu = window.menu()->menu();
        QTest::mouseClick(&window, Qt::RightButton, {}, {135, 60});
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, kLongWait));
        // actionGeometry is in the menu's own coordinates, so the click is sent to the menu, once
        // it is visible.
        QTest::mouseClick(&menu, Qt::LeftButton, {},
                          menu.actionGeometry(window.menu()->perfectEndgameAction).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, kLongWait));
    }
};

// The name becomes the test's suffix, the size is put into the size field as text, and the moves
// are played in order from the empty board.
struct HintPosition {
    const char* name;
    const char* size;
    QStringList moves;
};

class HintOfPosition : public HintTest, public ::testing::WithParamInterface<HintPosition> {};

TEST_P(HintOfPosition, PutsTheSolvesFirstMoveIntoTheMoveFieldAndPlaysNothing) {
    newGame(GetParam().size);
    play(GetParam().moves);
    const QStringList before = moves();
    // The field starts with a move text in it, so without this the wait below would end before the
    // hint came.
    window.moveEdit->setText("");
    ctrlH();
    // The hint arrives later, from a search; waiting in the event loop lets it be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.moveEdit->text().isEmpty(); }, kLongWait));
    EXPECT_EQ(window.moveEdit->text().toStdString(), solvedMove());
    EXPECT_EQ(moves(), before) << "nothing is played";
    EXPECT_EQ(game->board().historyCount(), before.size());
    // current() counts players from 0 and the text from 1, so 0 reads "Hint for P1: ". value(2)
    // gives an empty string when there is no third line, so a missing hint fails the check without
    // a crash.
    EXPECT_TRUE(window.menu()->stateLines().value(2).startsWith(
        "Hint for P" + QString::number(game->board().current() + 1) + ": " +
        window.moveEdit->text() + ", "));
    EXPECT_TRUE(window.menu()->stateLines().value(2).endsWith(" with best play"));
}

// The middle position leaves 8 of 12 lines free and the late one 12 of 24. In neither does a quad
// have more than two sides drawn, so no quad is closed and the turns simply alternate.
INSTANTIATE_TEST_SUITE_P(
    Positions, HintOfPosition,
    ::testing::Values(HintPosition{"ThreeByThreeOpening", "3", {}},
                      HintPosition{"ThreeByThreeMiddle", "3", {"A1-B1", "A1-A2", "B3-C3", "C2-C3"}},
                      HintPosition{"FourByFourLate",
                                   "4",
                                   {"A1-B1", "C4-D4", "B4-C4", "C3-C4", "A1-A2", "A4-B4", "D2-D3",
                                    "B2-B3", "A3-B3", "C2-C3", "D1-D2", "C1-C2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintTest, TheMenuItemGivesTheSameHint) {
    newGame("3");
    window.moveEdit->setText("");
    window.menu()->hintAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.moveEdit->text().isEmpty(); }, kLongWait));
    EXPECT_EQ(window.moveEdit->text().toStdString(), solvedMove());
}

TEST_F(HintTest, IsNotThereWhileTheComputerThinks) {
    newGame("8");
    // Ten minutes, so that the computer is still thinking through the steps below.
    window.timeEdit->setText("600000");
    press(window.aiMoveButton);
    ASSERT_TRUE(game->thinking());
    QTest::mouseClick(&window, Qt::RightButton, {}, {135, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.menu()->menu().isVisible(); }, kLongWait));
    EXPECT_FALSE(window.menu()->hintAction->isEnabled());
    // Escape leaves the menu without choosing. It must be gone before Ctrl+H is sent, so that the
    // refusal comes from the thinking game and not from an open menu.
    QTest::keyClick(&window.menu()->menu(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.menu()->menu().isVisible(); }, kLongWait));
    ctrlH();
    EXPECT_FALSE(game->hinting());
    press(window.undoButton); // the computer moves at once
    EXPECT_TRUE(waitUntilIdle());
}

// One way to end a hint: the function gets the running test, gives the command and checks the
// command's own effect.
struct Ending {
    const char* name;
    std::function<void(HintTest&)> end;
    bool windowStays = true;
    // GoogleTest finds this by the argument's type and prints the case by its name.
    friend void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }
};

class HintEndedBy : public HintTest, public ::testing::WithParamInterface<Ending> {};

// A hint of the 5 × 5 opening with ten minutes would search for all of them: the command ends it
// at once, without waiting, and it leaves nothing in the move field.
TEST_P(HintEndedBy, EndsAtOnceAndFillsNothingIn) {
    newGame("5");
    // One move on the board gives Undo and New Game something to take away, and Perfect endgame
    // something to leave in place.
    play({"A1-B1"});
    // A text other than the field's first one, so that anything written over it shows.
    window.moveEdit->setText("B2-C2");
    window.timeEdit->setText("600000");
    ctrlH();
    ASSERT_TRUE(game->hinting());
    EXPECT_EQ(window.menu()->stateLines().value(2), "Hint: searching…");
    // The next line checks without waiting, so the command itself must have ended the hint by the
    // time it returns.
    GetParam().end(*this);
    EXPECT_FALSE(game->hinting());
    // Delivers what the ended hint may still have queued for this thread; a late result would
    // overwrite the move field here.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.moveEdit->text(), "B2-C2");
    if (GetParam().windowStays) {
        EXPECT_EQ(window.menu()->stateLines().size(), 2) << "no hint line";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, HintEndedBy,
                         ::testing::Values(Ending{"UndoButton",
                                                  [](HintTest& t) {
                                                      t.press(t.window.undoButton);
                                                      EXPECT_TRUE(t.moves().isEmpty());
                                                  }},
                                           Ending{"CtrlZ",
                                                  [](HintTest& t) {
                                                      // A QLineEdit has an undo of its own on Ctrl+Z; the
                                                      // key must take back the game's move even though it
                                                      // is sent to a field.
                                                      QTest::keyClick(t.window.depthEdit, Qt::Key_Z,
                                                                      Qt::ControlModifier);
                                                      EXPECT_TRUE(t.moves().isEmpty());
                                                  }},
                                           Ending{"NewGameButton",
                                                  [](HintTest& t) {
                                                      t.press(t.window.newGameButton);
                                                      EXPECT_TRUE(t.moves().isEmpty());
                                                  }},
                                           Ending{"PerfectEndgame",
                                                  [](HintTest& t) {
                                                      t.choosePerfectEndgame();
                                                      EXPECT_TRUE(t.game->exactEndgame());
                                                      // Switching the setting ends the hint too, although
                                                      // it changes no line on the board.
                                                      EXPECT_EQ(t.moves(), QStringList{"A1-B1"});
                                                  }},
                                           Ending{"Closing", [](HintTest& t) { t.window.close(); },
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix::test
