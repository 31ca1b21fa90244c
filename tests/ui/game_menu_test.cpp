// The window's pop-up menu with real events: where it opens, that the window looks the same
// before and after it, its state lines, and its commands with their shortcuts.
#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QTextBrowser>

#include <functional>
#include <string>

#include "tests/ui/window_fixture.h"
#include "ui/game_menu.h"

namespace lattix::test {
namespace {

constexpr QPoint kBoardPoint(135, 60); // on the board: the line A1-B1

// Adds the pop-up menu to WindowTest. A test opens the menu by an event, calls waitForMenu before
// it touches an item, and ends with closeMenu unless choosing an item has closed it.
class MenuTest : public WindowTest {
  public:
    void SetUp() override {
        // A caret that blinks would make two pictures of one state differ.
        QApplication::setCursorFlashTime(0);
        WindowTest::SetUp();
    }

    QMenu& menu() { return window.menu()->menu(); }

    // Waits for this very menu to be the active pop-up. A control's own context menu is another
    // widget, so it would not count and the wait would end with false after kLongWait.
    bool waitForMenu() {
        return QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu(); },
                               kLongWait);
    }

    void closeMenu() {
        // Escape closes it without choosing anything. The wait matters because the tests go on to
        // click the window or to take its picture as it stands without the menu.
        QTest::keyClick(&menu(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu().isVisible(); }, kLongWait));
    }

    // The window as it is painted now, read back from its backing store.
    QImage picture() {
        // Handles repaints and hover changes still waiting in the queue, so that the picture shows
        // the settled window.
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }

    QStringList menuTexts() {
        QStringList texts;
        for (const QAction* action : menu().actions())
            texts << action->text();
        return texts;
    }
};

int differingPixels(const QImage& a, const QImage& b) {
    // Keeps pictures of unequal size from being read outside their bounds; -1 differs from the 0
    // that the test expects, so it fails there.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Where the keys go: the focus, or the window when nothing has it.
QWidget* focusIn(MainWindow& window) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &window;
}

// One way to open the menu. The window is handed to open as an argument because the cases are
// built when the tests are registered, before a fixture has a window.
struct Opening {
    // Becomes part of the test's name, so it must be unique in its list and hold only letters,
    // digits and underscores.
    const char* name;
    QPoint pointer; // where the pointer rests meanwhile
    std::function<void(MainWindow&)> open;
    // Found by GoogleTest through the argument's type; a failure then names the case instead of
    // dumping its bytes.
    friend void PrintTo(const Opening& o, std::ostream* out) { *out << o.name; }
};

class MenuOpenedBy : public MenuTest, public ::testing::WithParamInterface<Opening> {};

TEST_P(MenuOpenedBy, LeavesTheWindowPixelForPixelAsItWas) {
    play({"A1-B1", "B2-C2"});
    // kBoardPoint lies on A1-B1, so a pick by the right click there would leave a text other than
    // this one.
    window.moveEdit->setText("C1-D1");
    // The pointer is where the right click comes, so that no button is left hovered by it and
    // the board shows the same preview throughout, and the screen's cursor with it, where the
    // window looks for the pointer once the menu closes.
    QTest::mouseMove(&window, GetParam().pointer);
    QCursor::setPos(window.mapToGlobal(GetParam().pointer));
    const QImage before = picture();
    GetParam().open(window);
    ASSERT_TRUE(waitForMenu());
    closeMenu();
    const QImage after = picture();
    EXPECT_EQ(differingPixels(before, after), 0);
    EXPECT_EQ(window.moveEdit->text(), "C1-D1") << "nothing was picked";
    EXPECT_EQ(moves(), (QStringList{"B2-C2", "A1-B1"})) << "nothing was played";
}

// Each mouse case rests the pointer at the point of its click; with two different points the
// board's preview could change between the pictures. The keyboard cases leave the pointer on the
// board and send the key to the focused widget, as a real key press would.
INSTANTIATE_TEST_SUITE_P(
    Ways, MenuOpenedBy,
    ::testing::Values(Opening{"RightClickOnTheBoard", kBoardPoint,
                              [](MainWindow& w) {
                                  QTest::mouseClick(&w, Qt::RightButton, {}, kBoardPoint);
                              }},
                      Opening{"RightClickLeftOfTheBoard",
                              {95, 300},
                              [](MainWindow& w) {
                                  QTest::mouseClick(&w, Qt::RightButton, {}, {95, 300});
                              }},
                      Opening{"MenuKey", kBoardPoint,
                              [](MainWindow& w) { QTest::keyClick(focusIn(w), Qt::Key_Menu); }},
                      Opening{"ShiftF10", kBoardPoint,
                              [](MainWindow& w) {
                                  QTest::keyClick(focusIn(w), Qt::Key_F10, Qt::ShiftModifier);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ARightClickOnTheBoardAndADoubleClickPickAndPlayNothing) {
    window.moveEdit->setText("");
    QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
    ASSERT_TRUE(waitForMenu());
    closeMenu();
    QTest::mouseDClick(&window, Qt::RightButton, {}, kBoardPoint);
    // The test leaves open whether a right double click opens the menu; if it does, the menu has
    // to go before the left click, which the pop-up would otherwise take.
    if (menu().isVisible())
        closeMenu();
    EXPECT_EQ(window.moveEdit->text(), "");
    EXPECT_EQ(game->board().historyCount(), 0);
    // Even though a double click carries two presses, the line is played once.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, kBoardPoint);
    EXPECT_FALSE(menu().isVisible()) << "the left button plays, as before";
    EXPECT_EQ(moves(), QStringList{"A1-B1"});
}

struct Spot {
    const char* name;
    std::function<QWidget*(MainWindow&)> widget;
    bool field; // the field's own edit commands come as a submenu
    friend void PrintTo(const Spot& s, std::ostream* out) { *out << s.name; }
};

class MenuOverControl : public MenuTest, public ::testing::WithParamInterface<Spot> {};

TEST_P(MenuOverControl, IsTheGamesMenu) {
    QWidget* widget = GetParam().widget(window);
    QTest::mouseClick(widget, Qt::RightButton, {}, widget->rect().center());
    ASSERT_TRUE(waitForMenu()) << "and no menu of the control's own";
    EXPECT_EQ(menuTexts().contains("Edit field"), GetParam().field);
    closeMenu();
}

// The move list is clicked on its viewport, since a Qt scroll area gets its mouse events there.
INSTANTIATE_TEST_SUITE_P(
    Controls, MenuOverControl,
    ::testing::Values(
        Spot{"DepthField", [](MainWindow& w) -> QWidget* { return w.depthEdit; }, true},
        Spot{"MoveField", [](MainWindow& w) -> QWidget* { return w.moveEdit; }, true},
        Spot{"NewGame", [](MainWindow& w) -> QWidget* { return w.newGameButton; }, false},
        Spot{"Debug", [](MainWindow& w) -> QWidget* { return w.debugButton; }, false},
        Spot{"Statistics", [](MainWindow& w) -> QWidget* { return w.statsText; }, false},
        Spot{"MoveList", [](MainWindow& w) -> QWidget* { return w.moveList->viewport(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ListsItsCommandsWithTheirShortcutsAfterTheStateLines) {
    QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
    ASSERT_TRUE(waitForMenu());
    QStringList commands;
    // State lines share the menu with the commands, so they are told apart by text. Text and
    // shortcut are joined by a bar: "Undo move|Ctrl+Z", and "About|" for an item without a
    // shortcut.
    for (const QAction* action : menu().actions())
        if (action->isVisible() && !action->isSeparator() &&
            !window.menu()->stateLines().contains(action->text()))
            commands << action->text() + "|" + action->shortcut().toString();
    // New game has no shortcut here because it is a submenu; Ctrl+N belongs to its entry Two
    // players, checked below.
    EXPECT_EQ(commands,
              (QStringList{"Hint|Ctrl+H", "Review game…|", "New game|", "Undo move|Ctrl+Z",
                           "Open record…|Ctrl+O", "Save record as…|Ctrl+S", "Perfect endgame|",
                           "Restore defaults|", "Help|F1", "About|", "Quit|Ctrl+Q"}));
    for (const QAction* action : menu().actions()) {
        if (window.menu()->stateLines().contains(action->text())) {
            EXPECT_FALSE(action->isEnabled()) << "a state line is no command";
        }
    }
    QStringList newGames;
    for (const QAction* action : window.menu()->newGameAction->menu()->actions())
        newGames << action->text() + "|" + action->shortcut().toString();
    EXPECT_EQ(newGames, (QStringList{"You first|", "Computer first|", "Two players|Ctrl+N"}));
    const QAction* perfect = window.menu()->perfectEndgameAction;
    EXPECT_TRUE(perfect->isCheckable());
    EXPECT_FALSE(perfect->isChecked()) << "off, as the game's engine was built";
    EXPECT_TRUE(perfect->toolTip().contains("solver"));
    closeMenu();
}

// lattix --exact-endgame starts with the item checked.
TEST(MenuOfAnExactEndgame, StartsWithPerfectEndgameChecked) {
    // No fixture here: the settings must be filled in before the Game is built from them. The
    // window comes first, as the Game's constructor takes it, and create then gives the window its
    // game. Declared last, the game is also destroyed before the window.
    MainWindow window;
    SearchSettings settings;
    settings.exactEndgame = true;
    Game game(window, settings);
    window.create(game);
    EXPECT_TRUE(window.menu()->perfectEndgameAction->isChecked());
    window.shutDown();
}

// Perfect endgame switches the computer's exact endgame between its moves. On, the computer
// plays the proof of the 4 × 4 opening and its debug statistics end with the margin; while it
// thinks the item cannot be chosen.
TEST_F(MenuTest, PerfectEndgameSwitchesTheExactEndgameBetweenTheComputersMoves) {
    QAction* perfect = window.menu()->perfectEndgameAction;
    const auto openMenu = [&] {
        QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
        return waitForMenu();
    };
    // Clicks the middle of the item's rectangle, which is known once the menu is laid out, so
    // openMenu comes first. True means that the menu closed after the click, not that the item was
    // switched.
    const auto choosePerfect = [&] {
        QTest::mouseClick(&menu(), Qt::LeftButton, {}, menu().actionGeometry(perfect).center());
        return QTest::qWaitFor([&] { return !menu().isVisible(); }, kLongWait);
    };
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(perfect->isEnabled());
    ASSERT_TRUE(choosePerfect());
    EXPECT_TRUE(perfect->isChecked());
    EXPECT_TRUE(game->exactEndgame());

    window.depthEdit->setText("60"); // the search alone would take far longer than the proof
    press(window.debugButton);
    press(window.aiMoveButton);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(game->lastThink().solved);
    EXPECT_TRUE(
        window.statsText->text().endsWith(QStringLiteral("\nx:%1").arg(game->lastThink().margin)))
        << window.statsText->text().toStdString();

    // A larger board and a limit of 600000 ms, ten minutes, keep the computer thinking while the
    // menu is opened and clicked.
    window.sizeEdit->setText("8");
    window.timeEdit->setText("600000");
    press(window.newGameButton);
    press(window.aiMoveButton);
    // Waits for the search to have begun; opened earlier, the menu could still show the item
    // enabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->timing(); }, kLongWait));
    ASSERT_TRUE(openMenu());
    EXPECT_FALSE(perfect->isEnabled()) << "not while the computer thinks";
    QTest::mouseClick(&menu(), Qt::LeftButton, {}, menu().actionGeometry(perfect).center());
    // Lets any reaction to the click run before the menu is looked at; when nothing should happen
    // there is no change to wait for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu().isVisible()) << "a disabled item keeps the menu open";
    closeMenu();
    EXPECT_TRUE(game->exactEndgame());
    // Cuts the long search short, or waitUntilIdle could have to wait out the ten minutes.
    press(window.undoButton); // the computer moves at once
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(perfect->isEnabled());
    ASSERT_TRUE(choosePerfect());
    EXPECT_FALSE(perfect->isChecked());
    EXPECT_FALSE(game->exactEndgame());
}

TEST_F(MenuTest, ChoosingAnItemRunsIt) {
    play({"A1-B1"});
    QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
    ASSERT_TRUE(waitForMenu());
    QTest::mouseClick(&menu(), Qt::LeftButton, {},
                      menu().actionGeometry(window.menu()->undoAction).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu().isVisible(); }, kLongWait));
    EXPECT_EQ(game->board().historyCount(), 0);
    EXPECT_TRUE(moves().isEmpty());
}

struct StateCase {
    const char* name;
    // Brings a fresh window to the position. A failed ASSERT inside leaves only this function; the
    // test then goes on to compare the lines.
    std::function<void(WindowTest&)> reach;
    QStringList lines;
    friend void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }
};

class MenuState : public MenuTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MenuState, SaysTheScoreTheSideToMoveAndWhoPlaysWhichColour) {
    GetParam().reach(*this);
    QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
    ASSERT_TRUE(waitForMenu());
    EXPECT_EQ(window.menu()->stateLines(), GetParam().lines);
    closeMenu();
}

// Sends the button's command straight to the window, without a click. The size has to be in its
// field first, as the new board is made from it.
void newGame(WindowTest& test, const char* size) {
    test.window.sizeEdit->setText(size);
    test.window.onCommand(test.window.newGameButton);
}

// Player 1 begins and the turn changes with each line that closes nothing, so of four lines player
// 2 draws the last. On the default board this closes one quad and player 2 moves again; on two
// dots, where that quad is the only one, it ends the game with player 2 ahead by 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, MenuState,
    ::testing::Values(StateCase{"Opening",
                                [](WindowTest&) {},
                                {"P1 0 · P2 0 — P1 to move",
                                 "P1 amber · P2 blue · the computer plays neither (Ai Do Move)"}},
                      // Player 2 closes the corner quad and moves again.
                      StateCase{"TwoHumansAfterACapture",
                                [](WindowTest& t) {
                                    t.play({"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
                                },
                                {"P1 0 · P2 1 — P2 to move",
                                 "P1 amber · P2 blue · the computer plays neither (Ai Do Move)"}},
                      StateCase{"ComputerAsPlayer2",
                                [](WindowTest& t) {
                                    // Depth 1 makes the answer quick. Player 1 has drawn A1-B1, so
                                    // the computer moves as player 2, and the turn is back with
                                    // player 1 when it is idle.
                                    t.window.depthEdit->setText("1");
                                    t.play({"A1-B1"});
                                    t.press(t.window.aiMoveButton);
                                    ASSERT_TRUE(t.waitUntilIdle());
                                },
                                {"P1 0 · P2 0 — P1 to move (you)",
                                 "You: P1, amber · Computer: P2, blue"}},
                      StateCase{"ComputerThinking",
                                [](WindowTest& t) {
                                    // With no move played, the computer is asked to move for
                                    // player 1, which makes the user player 2. Nothing waits for
                                    // it here: the lines are to be read while it thinks, within
                                    // its ten minutes.
                                    newGame(t, "8");
                                    t.window.timeEdit->setText("600000");
                                    t.press(t.window.aiMoveButton);
                                },
                                {"P1 0 · P2 0 — P1 to move (computer, thinking)",
                                 "You: P2, blue · Computer: P1, amber"}},
                      StateCase{"TheEnd",
                                [](WindowTest& t) {
                                    newGame(t, "2");
                                    t.play({"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
                                },
                                {"P1 0 · P2 1 — P2 wins by 1",
                                 "P1 amber · P2 blue · the computer plays neither (Ai Do Move)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines follow the game while the menu is open: here the computer's move.
TEST_F(MenuTest, StateLinesFollowTheGameWhileTheMenuIsOpen) {
    // Two dots have four lines, and three are drawn, so the computer has one move left: A2-B2,
    // which closes the quad for player 2.
    newGame(*this, "2");
    play({"A1-B1", "A1-A2", "B1-B2"});
    window.onCommand(window.aiMoveButton);
    QTest::mouseClick(&window, Qt::RightButton, {}, kBoardPoint);
    ASSERT_TRUE(waitForMenu());
    // Only now, with the menu up, is the computer waited for; the line is then polled, as it may
    // be rewritten a little later than the move.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window.menu()->stateLines().value(0) ==
                   QStringLiteral("P1 0 · P2 1 — P2 wins by 1 (computer)");
        },
        kLongWait))
        << window.menu()->stateLines().value(0).toStdString();
    closeMenu();
}

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(MenuTest&)> before;
    // Polled until it is true, so it may run many times; what it does besides asking, such as
    // closing the help, has to wait for success.
    std::function<bool(MenuTest&)> done;
    friend void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }
};

class Shortcut : public MenuTest, public ::testing::WithParamInterface<ShortcutCase> {};

// Each shortcut works without the menu, also while a field has the focus: Ctrl+Z there takes
// back a move, not the field's typing.
TEST_P(Shortcut, WorksWithoutTheMenuWhereverTheFocusIs) {
    GetParam().before(*this);
    window.depthEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.depthEdit->hasFocus(); }, kLongWait));
    // Sent to the field, so that a line edit's own handling of Ctrl+Z gets its chance to
    // interfere.
    QTest::keyClick(window.depthEdit, GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetParam().done(*this); }, kLongWait));
    EXPECT_FALSE(menu().isVisible());
    EXPECT_EQ(window.depthEdit->text(), "25") << "the field keeps its text";
}

// Gives the first visible dialog with the title, or null. A closed dialog may still exist, hidden,
// so visibility is part of the search.
QDialog* topLevelDialog(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Shortcut,
    ::testing::Values(ShortcutCase{"CtrlN_NewGame", Qt::Key_N, Qt::ControlModifier,
                                   [](MenuTest& t) {
                                       t.window.sizeEdit->setText("5");
                                       t.play({"A1-B1"});
                                   },
                                   [](MenuTest& t) {
                                       // Both parts are needed: size 5 shows that the field was
                                       // read, and the empty list that the played move is gone.
                                       return t.game->board().size() == 5 && t.moves().isEmpty();
                                   }},
                      ShortcutCase{"CtrlZ_Undo", Qt::Key_Z, Qt::ControlModifier,
                                   [](MenuTest& t) {
                                       t.play({"A1-B1", "B1-C1"});
                                       // Typing for the field to undo: its own Ctrl+Z
                                       // would give "250".
                                       QTest::keyClick(t.window.depthEdit, Qt::Key_End);
                                       QTest::keyClick(t.window.depthEdit, Qt::Key_0);
                                       // The text is 25 again, but the field now has typing of its
                                       // own to undo.
                                       QTest::keyClick(t.window.depthEdit, Qt::Key_Backspace);
                                   },
                                   [](MenuTest& t) { return t.moves() == QStringList{"A1-B1"}; }},
                      ShortcutCase{"F1_Help", Qt::Key_F1, Qt::NoModifier, [](MenuTest&) {},
                                   [](MenuTest&) {
                                       QDialog* help = topLevelDialog("Lattix AI help");
                                       const bool shown = help != nullptr;
                                       // Closed here, or the help window would stay open after
                                       // this test has seen it.
                                       if (help)
                                           help->close();
                                       return shown;
                                   }},
                      ShortcutCase{"CtrlQ_Quit", Qt::Key_Q, Qt::ControlModifier, [](MenuTest&) {},
                                   [](MenuTest& t) { return !t.window.isVisible(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, HelpSaysHowToPlayAndWhatEachFieldDoes) {
    // trigger runs the action at once, and the test goes on with the dialog open, so showing the
    // help must not block.
    window.menu()->helpAction->trigger();
    QDialog* help = topLevelDialog("Lattix AI help");
    ASSERT_NE(help, nullptr);
    const QString text = help->findChild<QTextBrowser*>()->toPlainText();
    for (const char* part : {"How to play", "search depth", "time per move in milliseconds",
                             "board size: dots per side, 2 to 26", "Exec Move", "Ctrl+Z"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    window.menu()->helpAction->trigger();
    EXPECT_EQ(topLevelDialog("Lattix AI help"), help) << "one help window, raised again";
    help->close();
}

TEST_F(MenuTest, AboutGivesTheNameTheVersionAndTheLicenceStatus) {
    window.menu()->aboutAction->trigger();
    // The cast gives null both for a missing dialog and for one that is no message box, so one
    // check covers both.
    auto* about = qobject_cast<QMessageBox*>(topLevelDialog("About Lattix AI"));
    ASSERT_NE(about, nullptr);
    // LATTIX_VERSION must be a string literal, as the compiler joins it to the text before it.
    EXPECT_TRUE(about->text().contains("Lattix AI " LATTIX_VERSION));
    EXPECT_TRUE(about->text().contains("No licence has been chosen yet"));
    about->close();
}

} // namespace
} // namespace lattix::test
