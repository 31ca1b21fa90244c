// New game in the menu: a game against the computer in one step, chosen with real events;
// Ctrl+N repeats the choice, and an opened record goes on with its sides.
#include <QAction>
#include <QFile>
#include <QMenu>

#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/ui/window_fixture.h"
#include "ui/balloon.h"
#include "ui/game_menu.h"

namespace lattix::test {
namespace {

constexpr QPoint kBoardPoint(135, 60);

class NewGameMenuTest : public WindowTest {
  public:
    QMenu& menu() { return window.menu()->menu(); }
    QMenu& newGameMenu() { return *window.menu()->newGameAction->menu(); }

    // Right click, the New game item, then the choice, each clicked as a user does.
    void choose(QAction* choice) {
        QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu().isVisible(); }, kLongWait));
        QTest::mouseClick(&menu(), Qt::LeftButton, {},
                          menu().actionGeometry(window.menu()->newGameAction).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return newGameMenu().isVisible(); }, kLongWait));
        QTest::mouseClick(&newGameMenu(), Qt::LeftButton, {},
                          newGameMenu().actionGeometry(choice).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu().isVisible(); }, kLongWait));
    }

    void ctrlN() { QTest::keyClick(window.moveEdit, Qt::Key_N, Qt::ControlModifier); }

    QString shortcutOf(const QAction* action) const { return action->shortcut().toString(); }
};

struct Choice {
    const char* name;
    QAction* GameMenu::*action;
    NewGameSides sides;
    std::int32_t computer;   // the computer's player index, −1 for none
    std::int32_t firstMoves; // lines on the board once the computer's turn, if any, has ended
    friend void PrintTo(const Choice& row, std::ostream* out) { *out << row.name; }
};

class NewGameChoice : public NewGameMenuTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(NewGameChoice, StartsTheGameWithItsSidesAndCtrlNRepeatsIt) {
    const Choice& row = GetParam();
    window.sizeEdit->setText("5");
    window.timeEdit->setText("200");
    play({"A1-B1"});

    choose(window.menu()->*row.action);
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(game->board().size(), 5);
    EXPECT_EQ(game->aiPlayer(), row.computer);
    EXPECT_EQ(game->board().historyCount(), row.firstMoves);
    EXPECT_EQ(moves().size(), row.firstMoves);
    EXPECT_EQ(window.menu()->newGameSides(), row.sides);
    EXPECT_EQ(shortcutOf(window.menu()->*row.action), "Ctrl+N");
    for (QAction* other : newGameMenu().actions()) {
        if (other != window.menu()->*row.action) {
            EXPECT_EQ(shortcutOf(other), "") << other->text().toStdString();
        }
    }

    // A move of the human's, then Ctrl+N: the same kind of game again, at the size field's size.
    play({"C3-D3"});
    ASSERT_TRUE(waitUntilIdle());
    window.sizeEdit->setText("3");
    ctrlN();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(game->board().size(), 3);
    EXPECT_EQ(game->aiPlayer(), row.computer);
    EXPECT_EQ(game->board().historyCount(), row.firstMoves);
}

INSTANTIATE_TEST_SUITE_P(Sides, NewGameChoice,
                         ::testing::Values(Choice{"YouFirst", &GameMenu::youFirstAction,
                                                  NewGameSides::youFirst, 1, 0},
                                           Choice{"ComputerFirst", &GameMenu::computerFirstAction,
                                                  NewGameSides::computerFirst, 0, 1},
                                           Choice{"TwoPlayers", &GameMenu::twoPlayersAction,
                                                  NewGameSides::twoPlayers, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewGameMenuTest, YouFirstAnswersTheFirstMove) {
    window.timeEdit->setText("200");
    choose(window.menu()->youFirstAction);
    play({"B2-C2"});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(game->board().historyCount(), 2);
    EXPECT_EQ(game->board().current(), 0);
    EXPECT_EQ(moves().last(), "B2-C2");
}

// The button starts a game between two players, whatever the menu chose last.
TEST_F(NewGameMenuTest, TheButtonStartsATwoPlayerGame) {
    window.timeEdit->setText("200");
    choose(window.menu()->youFirstAction);
    ASSERT_EQ(game->aiPlayer(), 1);
    press(window.newGameButton);
    EXPECT_EQ(game->aiPlayer(), -1);
    EXPECT_EQ(window.menu()->newGameSides(), NewGameSides::youFirst);
    EXPECT_EQ(shortcutOf(window.menu()->youFirstAction), "Ctrl+N");
}

TEST_F(NewGameMenuTest, ARefusedSizeOrDepthIsSaidBesideItsField) {
    window.sizeEdit->setText("30");
    choose(window.menu()->computerFirstAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(game->board().size(), 4);
    EXPECT_EQ(game->aiPlayer(), -1);
    ASSERT_TRUE(window.balloon()->isVisible());
    EXPECT_EQ(window.balloon()->placeInWindow().top(), window.sizeEdit->geometry().top());

    window.sizeEdit->setText("4");
    window.depthEdit->setText("x");
    ctrlN(); // Computer first again
    QCoreApplication::processEvents();
    EXPECT_FALSE(game->thinking());
    EXPECT_EQ(game->aiPlayer(), 0); // the side is taken; its turn waits for a depth
    EXPECT_EQ(game->board().historyCount(), 0);
    ASSERT_TRUE(window.balloon()->isVisible());
    EXPECT_EQ(window.balloon()->placeInWindow().top(), window.depthEdit->geometry().top());
}

class OpenWithSides : public NewGameMenuTest {
  public:
    void TearDown() override {
        WindowTest::TearDown();
        std::remove(path.c_str());
    }
    std::string path = ::testing::TempDir() + "sides_" + std::to_string(::getpid()) + ".txt";
};

// Three lines of 3 × 3 dots leave player index 1 to move: with You first chosen the computer
// plays it at once; with Two players nobody is the computer.
TEST_F(OpenWithSides, AnOpenedRecordGoesOnWithTheSidesLastChosen) {
    std::ofstream(path) << "size 3\nA1-B1\nB3-C3\nC1-C2\n";
    window.menu()->setRecordPaths({[this](QWidget*) { return QString::fromStdString(path); },
                                   [](QWidget*, const QString&) { return QString(); }});
    window.timeEdit->setText("200");
    choose(window.menu()->youFirstAction);

    window.menu()->openAction->trigger();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(game->aiPlayer(), 1);
    EXPECT_GE(game->board().historyCount(), 4);
    EXPECT_EQ(game->board().current(), 0);

    choose(window.menu()->twoPlayersAction);
    window.menu()->openAction->trigger();
    EXPECT_FALSE(game->thinking());
    EXPECT_EQ(game->aiPlayer(), -1);
    EXPECT_EQ(game->board().historyCount(), 3);
}

} // namespace
} // namespace lattix::test
