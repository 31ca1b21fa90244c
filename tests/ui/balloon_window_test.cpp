// The word that the window says beside a refused input, and a status line too long for the
// window, driven with real events on the real window.
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/game.h"
#include "tests/ui/window_fixture.h"
#include "ui/balloon.h"
#include "ui/board_geometry.h"
#include "ui/main_window.h"

namespace lattix {
namespace {

using test::kLongWait;

// The window's fixture, with what a balloon's tests read of it.
class BalloonTest : public test::WindowTest {
  protected:
    // Types text into field in place of what it held, as a user would.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
    }

    bool balloonShown() const { return window.balloon()->isVisible(); }
    QString balloonText() const { return window.balloon()->text(); }

    // The board area, right of the column of controls, whose focus and cursor change with
    // the input.
    QImage renderBoardArea() {
        QImage image(240, 320, QImage::Format_RGB32);
        window.render(&image);
        return image.copy(90, 0, 150, 320);
    }

    // What the event loop does between two inputs.
    static void betweenInputs() { QCoreApplication::processEvents(); }
};

struct RefusedInput {
    const char* name;
    QLineEdit* MainWindow::*field;   // the field typed into
    const char* text;                // what is typed there
    QPushButton* MainWindow::*press; // the button pressed then
    const char* words;               // part of what the balloon says
    QLineEdit* MainWindow::*beside;  // the field that it stands beside
    friend void PrintTo(const RefusedInput& row, std::ostream* out) { *out << row.name; }
};

class RefusedInputTest : public BalloonTest, public testing::WithParamInterface<RefusedInput> {};

TEST_P(RefusedInputTest, SaysWhyBesideItsFieldChangesNothingAndGoesAtTheNextInput) {
    const RefusedInput& row = GetParam();
    QTest::mouseClick(window.execMoveButton, Qt::LeftButton); // A1-B1, so that it is drawn
    ASSERT_EQ(window.moveList->count(), 1);
    const std::string status = game->status();
    const QImage atRest = renderBoardArea();

    type(window.*row.field, QString::fromUtf8(row.text));
    QTest::mouseClick(window.*row.press, Qt::LeftButton);
    betweenInputs();

    ASSERT_TRUE(balloonShown());
    EXPECT_TRUE(balloonText().contains(QString::fromUtf8(row.words)))
        << balloonText().toStdString();
    const QRect field = (window.*row.beside)->geometry();
    const QRect balloon = window.balloon()->placeInWindow();
    EXPECT_GT(balloon.left(), field.right());
    EXPECT_EQ(balloon.top(), field.top());
    EXPECT_TRUE(window.rect().contains(balloon))
        << balloon.x() << "," << balloon.y() << " " << balloon.width() << "x" << balloon.height();
    EXPECT_FALSE(game->thinking());
    EXPECT_EQ(game->board().historyCount(), 1);
    EXPECT_EQ(game->board().size(), 4);
    EXPECT_EQ(window.moveList->count(), 1);
    EXPECT_EQ(game->status(), status);

    // The next key goes to the field as ever, and the window is as it was before.
    QTest::keyClick(window.*row.field, Qt::Key_End);
    EXPECT_FALSE(balloonShown());
    EXPECT_EQ(renderBoardArea(), atRest);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedInputTest,
    testing::Values(
        RefusedInput{"MovePastTheEdge", &MainWindow::moveEdit, "E1-E2", &MainWindow::execMoveButton,
                     "\u201CE1-E2\u201D names no line of 4 \u00D7 4", &MainWindow::moveEdit},
        RefusedInput{"NoMoveText", &MainWindow::moveEdit, "hello", &MainWindow::execMoveButton,
                     "names no line", &MainWindow::moveEdit},
        RefusedInput{"DrawnLine", &MainWindow::moveEdit, "B1-A1", &MainWindow::execMoveButton,
                     "B1-A1 is drawn already", &MainWindow::moveEdit},
        RefusedInput{"SizeTooLarge", &MainWindow::sizeEdit, "27", &MainWindow::newGameButton,
                     "2 to 26 dots", &MainWindow::sizeEdit},
        RefusedInput{"SizeZero", &MainWindow::sizeEdit, "0", &MainWindow::newGameButton,
                     "2 to 26 dots", &MainWindow::sizeEdit},
        RefusedInput{"SizeNoNumber", &MainWindow::sizeEdit, "abc", &MainWindow::newGameButton,
                     "2 to 26 dots", &MainWindow::sizeEdit},
        RefusedInput{"DepthNoNumber", &MainWindow::depthEdit, "abc", &MainWindow::aiMoveButton,
                     "depth is a number from 1", &MainWindow::depthEdit},
        RefusedInput{"DepthZero", &MainWindow::depthEdit, "0", &MainWindow::aiMoveButton,
                     "depth is a number from 1", &MainWindow::depthEdit},
        RefusedInput{"TimeNegative", &MainWindow::timeEdit, "-5", &MainWindow::aiMoveButton,
                     "milliseconds from 1", &MainWindow::timeEdit},
        RefusedInput{"TimeEmpty", &MainWindow::timeEdit, "", &MainWindow::aiMoveButton,
                     "milliseconds from 1", &MainWindow::timeEdit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalloonTest, EnterInTheMoveFieldSaysItToo) {
    type(window.moveEdit, "C3-B4");
    QTest::keyClick(window.moveEdit, Qt::Key_Return);
    betweenInputs();
    ASSERT_TRUE(balloonShown()) << "the key that the field leaves to the window keeps it";
    EXPECT_TRUE(balloonText().contains("C3-B4")) << balloonText().toStdString();
    EXPECT_EQ(window.moveList->count(), 0);
    // A mouse button pressed anywhere takes it away.
    QTest::mousePress(&window, Qt::LeftButton, {}, {200, 300});
    EXPECT_FALSE(balloonShown());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, {200, 300});
}

TEST_F(BalloonTest, ADoubleTapOnADrawnLineSaysSoAtTheTap) {
    const BoardGeometry g = boardGeometry(4, 240, 320);
    const Point left = dotAt(g, 0, 0);
    const QPoint tap(left.x + g.cellWidth / 2, left.y + 1); // on A1-B1
    QTest::mouseDClick(&window, Qt::LeftButton, {}, tap);
    ASSERT_EQ(window.moveList->count(), 1);
    EXPECT_FALSE(balloonShown());

    QTest::mouseDClick(&window, Qt::LeftButton, {}, tap);
    betweenInputs();

    EXPECT_EQ(window.moveList->count(), 1);
    ASSERT_TRUE(balloonShown()) << "the release after the double click keeps it";
    EXPECT_EQ(balloonText(), "A1-B1 is drawn already");
    const QRect balloon = window.balloon()->placeInWindow();
    EXPECT_GT(balloon.left(), tap.x());
    EXPECT_EQ(balloon.top(), tap.y());
}

TEST_F(BalloonTest, AMoveThatHandsOverToNoDepthSaysSoAtTheDepthField) {
    QTest::mouseClick(window.aiMoveButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !game->thinking(); }, kLongWait));
    ASSERT_EQ(game->aiPlayer(), 0);
    type(window.depthEdit, "none");
    const std::int32_t free = game->board().freeIndices()[0];
    type(window.moveEdit, QString::fromStdString(game->board().lineToText(free)));
    QTest::mouseClick(window.execMoveButton, Qt::LeftButton);
    betweenInputs();

    EXPECT_EQ(game->board().lastMove(), free); // the move is played, the turn does not start
    EXPECT_FALSE(game->thinking());
    ASSERT_TRUE(balloonShown());
    EXPECT_TRUE(balloonText().contains("depth")) << balloonText().toStdString();
    EXPECT_EQ(window.balloon()->placeInWindow().top(), window.depthEdit->geometry().top());
}

// Between two players the result of 2 × 2 dots is wider than the board area: the balloon says
// it in whole, once, until the next input.
TEST_F(BalloonTest, AResultCutOffAtTheWindowsEdgeIsSaidWhole) {
    type(window.sizeEdit, "2");
    QTest::mouseClick(window.newGameButton, Qt::LeftButton);
    for (const char* move : {"A1-B1", "A1-A2", "B1-B2"}) {
        type(window.moveEdit, move);
        QTest::keyClick(window.moveEdit, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(balloonShown());

    type(window.moveEdit, "B2-A2");
    QTest::keyClick(window.moveEdit, Qt::Key_Return);
    ASSERT_EQ(game->status(), "   P2 wins with 1 quads   ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloonShown(); }, kLongWait));
    betweenInputs();
    EXPECT_EQ(balloonText(), "P2 wins with 1 quads");
    EXPECT_TRUE(window.rect().contains(window.balloon()->placeInWindow()));

    QTest::keyClick(window.moveEdit, Qt::Key_End);
    EXPECT_FALSE(balloonShown());
    window.update();
    QCoreApplication::processEvents();
    EXPECT_FALSE(balloonShown()) << "the same status is said once";
}

// As when `lattix FILE` opens a record with a bad line: the status is there before the window.
TEST(BalloonAtTheStart, SaysAStatusWrittenBeforeTheWindowShowedOnceItShows) {
    MainWindow window;
    Game game(window);
    const std::string fault = "line 4: move 'E1-F1' is not a line of a board of 4 dots";
    game.showStatus(fault);
    window.create(game);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.balloon()->isVisible()) << "not before the window";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.balloon()->isVisible());
    EXPECT_EQ(window.balloon()->text().toStdString(), fault);
    window.shutDown();
}

TEST_F(BalloonTest, AShortStatusNeedsNoBalloon) {
    game->showStatus("AI-Errored");
    window.redraw();
    QCoreApplication::processEvents();
    EXPECT_FALSE(balloonShown());
}

} // namespace
} // namespace lattix
