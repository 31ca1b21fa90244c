// The board's preview through the real window: the line that a tap at the pointer would pick
// is marked while the pointer is over the board, and the hint's line until the next move; the
// arrow keys move the preview once the board has the focus, and Enter or Space plays it. With
// the pointer away, no hint and the focus in a control, the window paints as it did without.
#include <QAccessible>
#include <QImage>

#include <string>

#include "board/geometry.h"
#include "tests/ui/window_colours.h"
#include "tests/ui/window_fixture.h"
#include "ui/board_geometry.h"
#include "ui/game_menu.h"

namespace lattix::test {
namespace {

constexpr QPoint kOffBoard{95, 300}; // in the window, left of the board, clear of the controls

class PreviewTest : public WindowTest {
  public:
    // The window as painted now, at its device pixel ratio.
    QImage picture() {
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }

    std::string previewed() const {
        const std::int32_t line = window.previewLine();
        return line < 0 ? std::string("none") : game->board().lineToText(line);
    }

    QString description() {
        QCoreApplication::processEvents();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
        return accessible != nullptr ? accessible->text(QAccessible::Description) : QString();
    }

    // Where the mark of a line may show: the segment between its dots and a pixel either side,
    // in device pixels.
    QRect around(const std::string& move) const {
        const std::int32_t size = game->board().size();
        const Segment s = lineSegment(boardGeometry(size, window.clientWidth, window.clientHeight),
                                      size, game->board().lineFromText(move));
        const qreal ratio = window.devicePixelRatio();
        const QRect logical = QRect(QPoint(s.start.x, s.start.y), QPoint(s.end.x, s.end.y));
        return QRect((logical.topLeft() - QPoint(1, 1)) * ratio,
                     (logical.bottomRight() + QPoint(2, 2)) * ratio - QPoint(1, 1));
    }
};

int countOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Pixels that differ between the two pictures, all of them inside area.
bool differOnlyInside(const QImage& a, const QImage& b, const QRect& area) {
    bool any = false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            if (!area.contains(x, y))
                return false;
            any = true;
        }
    }
    return any;
}

TEST_F(PreviewTest, ThePointerOverTheBoardMarksItsLineAndAwayLeavesTheWindowAsItWas) {
    play({"A1-B1", "B2-C2"});
    QTest::mouseMove(&window, kOffBoard);
    const QImage rest = picture();
    EXPECT_EQ(countOf(rest, kMark), 0);
    EXPECT_EQ(previewed(), "none");

    QTest::mouseMove(&window, {145, 115}); // the bottom side of the first quad
    EXPECT_EQ(previewed(), "A2-B2");
    const QImage free = picture();
    EXPECT_GT(countOf(free, kMark), 0);
    EXPECT_TRUE(differOnlyInside(rest, free, around("A2-B2")));
    EXPECT_EQ(window.moveEdit->text(), "B2-C2") << "a preview picks nothing";

    QTest::mouseMove(&window, {175, 125}); // just below B2-C2, drawn and played last
    EXPECT_EQ(previewed(), "B2-C2");
    const QImage drawn = picture();
    EXPECT_GT(countOf(drawn, kMark), 0);
    EXPECT_TRUE(differOnlyInside(rest, drawn, around("B2-C2")));

    QTest::mouseMove(&window, kOffBoard);
    EXPECT_EQ(previewed(), "none");
    EXPECT_EQ(picture(), rest);

    QTest::mouseMove(&window, {145, 115});
    QTest::mouseMove(window.newGameButton); // onto a control: the window sees no more moves
    EXPECT_EQ(previewed(), "none");
    EXPECT_EQ(countOf(picture(), kMark), 0);
    EXPECT_EQ(game->board().historyCount(), 2);
}

struct PreviewCase {
    const char* name;
    QPoint point;
    const char* line;
};

class PreviewAt : public PreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

// The worked examples of the picking rule, and the edges of the board: the preview is the line
// that a tap there picks.
TEST_P(PreviewAt, IsTheLineThatATapThereWouldPick) {
    QTest::mouseMove(&window, GetParam().point);
    EXPECT_EQ(previewed(), GetParam().line);
    QTest::mouseClick(&window, Qt::LeftButton, {}, GetParam().point);
    EXPECT_EQ(window.moveEdit->text(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Points, PreviewAt,
                         ::testing::Values(PreviewCase{"Top", {135, 60}, "A1-B1"},
                                           PreviewCase{"Left", {112, 100}, "A1-A2"},
                                           PreviewCase{"Bottom", {145, 115}, "A2-B2"},
                                           PreviewCase{"Right", {145, 60}, "B1-B2"},
                                           PreviewCase{"FarCorner", {239, 319 - 33}, "C4-D4"},
                                           PreviewCase{"AboveTheGrid", {170, 33}, "B1-C1"},
                                           PreviewCase{"LeftOfTheGrid", {101, 160}, "A2-A3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, TheDescriptionNamesThePreviewedLine) {
    const QString board = "Board of 4 by 4 dots. Score: P1 0, P2 0. P1 to move. No move yet.";
    EXPECT_EQ(description(), board);
    QTest::mouseMove(&window, {135, 60});
    EXPECT_EQ(description(), board + " Previewed line A1-B1, free: Enter or Space draws it.");
    QTest::mouseDClick(&window, Qt::LeftButton, {}, {135, 60}); // the pointer stays
    EXPECT_EQ(description(), "Board of 4 by 4 dots. Score: P1 0, P2 0. P2 to move. Last move "
                             "A1-B1. Previewed line A1-B1, drawn.");
    QTest::mouseMove(&window, kOffBoard);
    EXPECT_EQ(description(),
              "Board of 4 by 4 dots. Score: P1 0, P2 0. P2 to move. Last move A1-B1.");
}

// The board comes after the controls in the tab order; the arrow keys move the preview and
// Enter or Space plays it, as a double tap on the line does.
TEST_F(PreviewTest, TheKeysMoveThePreviewAndPlayIt) {
    play({"A1-B1"});
    window.moveList->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.moveList->hasFocus(); }, kLongWait));
    QTest::keyClick(window.moveList, Qt::Key_Tab);
    ASSERT_TRUE(window.hasFocus());
    EXPECT_EQ(previewed(), "B1-C1") << "the first free line";
    EXPECT_GT(countOf(picture(), kMark), 0);

    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(previewed(), "C1-D1");
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(previewed(), "C1-C2");
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(previewed(), "B1-B2");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(moves(), (QStringList{"B1-B2", "A1-B1"}));
    EXPECT_EQ(window.moveEdit->text(), "B1-B2");
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(previewed(), "B2-C2");
    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(previewed(), "B1-C1");
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(moves(), (QStringList{"B1-C1", "B1-B2", "A1-B1"}));
    EXPECT_TRUE(description().endsWith(" Previewed line B1-C1, drawn."));

    // Away from the board the focus takes the preview with it.
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(window.depthEdit->hasFocus());
    EXPECT_EQ(previewed(), "none");
    EXPECT_EQ(countOf(picture(), kMark), 0);
}

// The hint's line is marked until the next move; the pointer is away meanwhile.
TEST_F(PreviewTest, TheHintsLineIsMarkedUntilTheNextMove) {
    window.sizeEdit->setText("3");
    press(window.newGameButton);
    play({"A1-B1", "A2-B2", "A1-A2"});
    QTest::mouseMove(&window, kOffBoard);
    const std::string hint = "B1-B2";                       // the move that closes the quad
    window.moveEdit->setText(QString::fromStdString(hint)); // as the hint will have it
    const QImage before = picture();
    QTest::keyClick(window.depthEdit, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.menu()->hintMoveLine() >= 0; }, kLongWait));
    EXPECT_EQ(window.moveEdit->text().toStdString(), hint);
    const QImage hinted = picture();
    EXPECT_GT(countOf(hinted, kMark), 0);
    EXPECT_TRUE(differOnlyInside(before, hinted, around(hint)));
    EXPECT_EQ(previewed(), "none") << "the hint is no preview";
    press(window.execMoveButton);
    EXPECT_EQ(countOf(picture(), kMark), 0);
}

// Every point closer to a line than a quarter cell, in the middle two quarters of its length,
// picks that line: a tap on every board size at the edges of that strip.
void expectEveryStripPicksItsLine(WindowTest& test) {
    MainWindow& window = test.window;
    for (std::int32_t size = 2; size <= 26; ++size) {
        window.sizeEdit->setText(QString::number(size));
        test.press(window.newGameButton);
        ASSERT_EQ(test.game->board().size(), size);
        const BoardGeometry g = boardGeometry(size, window.clientWidth, window.clientHeight);
        const std::int32_t qw = g.cellWidth / 4;
        const std::int32_t qh = g.cellHeight / 4;
        for (std::int32_t line = 0; line < geometry::lineCount(size); ++line) {
            const Segment s = lineSegment(g, size, line);
            const bool horizontal = s.start.y == s.end.y;
            const std::int32_t along[] = {horizontal ? qw : qh,
                                          horizontal ? 3 * qw - 1 : 3 * qh - 1};
            const std::int32_t reach = horizontal ? qh - 1 : qw - 1;
            const std::string text = test.game->board().lineToText(line);
            for (const std::int32_t a : along) {
                for (const std::int32_t d : {-reach, 0, reach}) {
                    const QPoint p = horizontal ? QPoint(s.start.x + a, s.start.y + d)
                                                : QPoint(s.start.x + d, s.start.y + a);
                    if (!window.rect().contains(p) || window.childAt(p) != nullptr)
                        continue; // a tap there is none on the board
                    QTest::mouseClick(&window, Qt::LeftButton, {}, p);
                    ASSERT_EQ(window.moveEdit->text().toStdString(), text)
                        << size << " dots in " << window.clientWidth << " x " << window.clientHeight
                        << " at " << p.x() << "," << p.y();
                }
            }
        }
        ASSERT_EQ(test.game->board().historyCount(), 0) << "taps play nothing";
    }
}

TEST_F(PreviewTest, ATapBesideALinePicksItOnEveryBoard) {
    expectEveryStripPicksItsLine(*this);
}

TEST_F(PreviewTest, ATapBesideALinePicksItOnEveryBoardAfterAResize) {
    window.resize(413, 517);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.clientWidth == 413; }, kLongWait));
    ASSERT_EQ(window.clientHeight, 517);
    expectEveryStripPicksItsLine(*this);
}

} // namespace
} // namespace lattix::test
