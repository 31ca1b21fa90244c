// The tooltips and accessible names of the controls, and the board's description for screen
// readers.
#include <QAccessible>
#include <QLabel>

#include <string>

#include "tests/ui/window_fixture.h"

namespace lattix::test {
namespace {

struct HelpCase {
    const char* name;
    std::size_t control; // in creation order
    const char* accessibleName;
    const char* tooltip;
};

class ControlHelp : public WindowTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(ControlHelp, HasATooltipAndAnAccessibleName) {
    QWidget* const controls[] = {window.depthEdit,    window.timeEdit,      window.sizeEdit,
                                 window.moveEdit,     window.newGameButton, window.execMoveButton,
                                 window.aiMoveButton, window.undoButton,    window.debugButton,
                                 window.statsText,    window.moveList};
    QWidget* control = controls[GetParam().control];
    EXPECT_EQ(control->toolTip(), QString::fromUtf8(GetParam().tooltip));
    EXPECT_EQ(control->accessibleName(), QString::fromUtf8(GetParam().accessibleName));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(GetParam().accessibleName));
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(GetParam().tooltip));
}

// The members as QWidget pointers, so that one table holds fields, buttons and lists.
template <class Control> QWidget* MainWindow::*widget(Control* MainWindow::*member) {
    return reinterpret_cast<QWidget * MainWindow::*>(member);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlHelp,
    ::testing::Values(
        HelpCase{"Depth", 0, "Search depth", "Search depth"},
        HelpCase{"Time", 1, "Time per move in milliseconds", "Time per move in milliseconds"},
        HelpCase{"Size", 2, "Board size", "Board size: dots per side, 2 to 26"},
        HelpCase{"Move", 3, "Move", "Move: for example A1-B1, then Exec Move or Enter"},
        HelpCase{"NewGame", 4, "New Game",
                 "A new game on the board size of the size field (Ctrl+N)"},
        HelpCase{"ExecMove", 5, "Exec Move", "Plays the move of the move field (Enter in it)"},
        HelpCase{"AiDoMove", 6, "Ai Do Move",
                 "The computer takes the side to move, now and whenever that side is to move"},
        HelpCase{"Undo", 7, "Undo move",
                 "Takes back one line (Ctrl+Z); while the computer thinks, it moves at once"},
        HelpCase{"Debug", 8, "Debug",
                 "Labels every line with its ordering key and shows the search's full "
                 "statistics"},
        HelpCase{"Statistics", 9, "Statistics", "The statistics of the computer's last search"},
        HelpCase{"MoveList", 10, "Moves played", "The moves played, newest first"}),
    [](const auto& info) { return std::string(info.param.name); });

QString description(MainWindow& window) {
    QCoreApplication::processEvents(); // the description follows the command
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    return accessible != nullptr ? accessible->text(QAccessible::Description) : QString();
}

QString title(MainWindow& window) {
    QCoreApplication::processEvents(); // the title follows the command
    return window.windowTitle();
}

TEST_F(WindowTest, TheBoardsDescriptionSaysTheScoreTheSideToMoveAndTheLastMove) {
    EXPECT_EQ(description(window),
              "Board of 4 by 4 dots. Score: P1 0, P2 0. P1 to move. No move yet.");
    window.sizeEdit->setText("2");
    press(window.newGameButton);
    play({"A1-B1", "A1-A2", "B1-B2"});
    EXPECT_EQ(description(window),
              "Board of 2 by 2 dots. Score: P1 0, P2 0. P2 to move. Last move B1-B2.");
    press(window.aiMoveButton); // the computer closes the quad and so ends the game
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(description(window), "Board of 2 by 2 dots. Score: P1 0, P2 1. Game over: P2 wins by "
                                   "1 (computer). Last move A2-B2.");
    press(window.undoButton);
    EXPECT_EQ(description(window),
              "Board of 2 by 2 dots. Score: P1 0, P2 0. P2 to move (computer). Last move B1-B2.");
}

// The title follows every move, the computer's too, every undo and every new game.
TEST_F(WindowTest, TheTitleSaysTheScoreAndTheSideToMoveOrTheResult) {
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 0 P2 — P1 to move");
    window.sizeEdit->setText("3");
    press(window.newGameButton);
    play({"A1-B1", "A1-A2", "A2-B2"});
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 0 P2 — P2 to move");
    play({"B1-B2"});
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 1 P2 — P2 to move");
    press(window.undoButton);
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 0 P2 — P2 to move");
    press(window.aiMoveButton); // the computer plays P2, then P1 is to move
    ASSERT_TRUE(waitUntilIdle());
    const Standing standing = game->standing();
    ASSERT_EQ(standing.toMove, 0);
    ASSERT_GT(standing.freeLines, 0);
    EXPECT_EQ(title(window), QString::fromStdString(
                                 "Lattix AI — P1 " + std::to_string(standing.scores[0]) + " : " +
                                 std::to_string(standing.scores[1]) + " P2 — P1 to move (you)"));
    window.sizeEdit->setText("2");
    press(window.newGameButton);
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 0 P2 — P1 to move");
    play({"A1-B1", "A1-A2", "B1-B2"});
    press(window.aiMoveButton); // the computer closes the quad and so ends the game
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(title(window), "Lattix AI — P1 0 : 1 P2 — P2 wins by 1 (computer)");
}

} // namespace
} // namespace lattix::test
