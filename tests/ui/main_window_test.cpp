#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game.h"
#include "tests/ui/window_colours.h"
#include "ui/board_geometry.h"

namespace lattix {
namespace {

constexpr int kLongWait = 60000; // ms; generous, so that only a hang fails

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Records the button releases and double clicks that reach a widget.
class MouseRecorder : public QObject {
  public:
    explicit MouseRecorder(QWidget& widget) { widget.installEventFilter(this); }
    QList<QEvent::Type> types;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick)
            types << event->type();
        return false;
    }
};

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<Game>(window);
        window.create(*game);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override {
        window.shutDown();
        game.reset();
    }

    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void setField(QLineEdit* field, const QString& text) { field->setText(text); }

    bool waitUntilIdle() {
        return QTest::qWaitFor([&] { return !game->thinking(); }, kLongWait);
    }

    std::string status() const { return game->status(); }

    QStringList moves() const {
        QStringList texts;
        for (int i = 0; i < window.moveList->count(); ++i)
            texts << window.moveList->item(i)->text();
        return texts;
    }

    // The window as painted now at its device pixel ratio, on a canvas of another colour so
    // that unpainted pixels show, read back in the window's own coordinates: each pixel is the
    // colour of its square of ratio × ratio device pixels, or kMixed where they differ, as
    // blur or a seam would make them.
    QImage render() {
        const int ratio = int(window.devicePixelRatio());
        QImage device(240 * ratio, 320 * ratio, QImage::Format_RGB32);
        device.setDevicePixelRatio(ratio);
        device.fill(QColor(255, 0, 255));
        window.render(&device);
        QImage image(240, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 240; ++x) {
                const QRgb colour = device.pixel(x * ratio, y * ratio);
                bool same = true;
                for (int dy = 0; dy < ratio; ++dy)
                    for (int dx = 0; dx < ratio; ++dx)
                        same = same && device.pixel(x * ratio + dx, y * ratio + dy) == colour;
                image.setPixel(x, y, same ? colour : kMixed);
            }
        }
        return image;
    }

    // A point that picks the given side of quad (column, row), in a sub-square of its own.
    QPoint tapPointFor(std::int32_t column, std::int32_t row, Quad::Side side) const {
        const BoardGeometry g = boardGeometry(game->board().size(), 240, 320);
        const std::int32_t qw = g.cellWidth / 4;
        const std::int32_t qh = g.cellHeight / 4;
        const Point corner = dotAt(g, column, row);
        switch (side) {
        case Quad::Left:
            return {corner.x + qw / 2, corner.y + g.cellHeight / 2};
        case Quad::Right:
            return {corner.x + 3 * qw + qw / 2, corner.y + g.cellHeight / 2};
        case Quad::Bottom:
            return {corner.x + g.cellWidth / 2, corner.y + 3 * qh + qh / 2};
        case Quad::Top:
            break;
        }
        return {corner.x + g.cellWidth / 2, corner.y + qh / 2};
    }

    MainWindow window;
    std::unique_ptr<Game> game;
};

// Whether some pixel of the rectangle has the colour.
bool contains(const QImage& image, const QRect& rect, QRgb colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

TEST_F(MainWindowTest, WindowHasItsTitleAndClientSize) {
    EXPECT_TRUE(window.windowTitle().startsWith("Lattix AI — "));
    EXPECT_EQ(window.windowTitle(), "Lattix AI — P1 0 : 0 P2 — P1 to move");
    EXPECT_EQ(window.size(), QSize(240, 320));
    EXPECT_EQ(window.clientWidth, 240);
    EXPECT_EQ(window.clientHeight, 320);
}

// The tests run once at ratio 1 and once with QT_SCALE_FACTOR=2, where every pixel test reads
// the same colours from squares of 2 × 2 device pixels.
TEST_F(MainWindowTest, DrawsAtTheDevicePixelRatioOfItsScreen) {
    const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    EXPECT_EQ(window.devicePixelRatio(), ratio);
    const QPixmap shown = window.grab();
    EXPECT_EQ(shown.size(), QSize(240, 320) * ratio);
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
}

TEST_F(MainWindowTest, ElevenControlsInCreationOrderWithTheirPlacesTextsAndKinds) {
    struct Expected {
        QWidget* widget;
        const char* kind;
        QRect geometry;
        const char* text;
    };
    const Expected expected[] = {
        {window.depthEdit, "QLineEdit", {5, 60, 80, 20}, "25"},
        {window.timeEdit, "QLineEdit", {5, 80, 80, 20}, "5000"},
        {window.sizeEdit, "QLineEdit", {5, 100, 80, 20}, "4"},
        {window.moveEdit, "QLineEdit", {5, 120, 80, 20}, "A1-B1"},
        {window.newGameButton, "QPushButton", {5, 140, 80, 20}, "New Game"},
        {window.execMoveButton, "QPushButton", {5, 160, 80, 20}, "Exec Move"},
        {window.aiMoveButton, "QPushButton", {5, 180, 80, 20}, "Ai Do Move"},
        {window.undoButton, "QPushButton", {5, 200, 80, 20}, "Undo move"},
        {window.debugButton, "QPushButton", {5, 220, 80, 20}, "DBG ON"},
        {window.statsText, "QLabel", {5, 240, 80, 90}, "Aistatistics:"},
        {window.moveList, "QListWidget", {5, 5, 80, 50}, ""},
    };
    const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 11);
    for (int i = 0; i < 11; ++i) {
        const Expected& e = expected[i];
        ASSERT_NE(e.widget, nullptr) << i;
        EXPECT_EQ(children[i], e.widget) << "creation order at " << i;
        EXPECT_STREQ(e.widget->metaObject()->className(), e.kind) << i;
        EXPECT_EQ(e.widget->geometry(), e.geometry) << e.kind << " " << e.text;
        EXPECT_TRUE(e.widget->isVisible()) << i;
    }
    for (int i = 0; i < 4; ++i) {
        const auto* edit = qobject_cast<const QLineEdit*>(expected[i].widget);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), expected[i].text);
        EXPECT_EQ(edit->maxLength(), 256); // unlimited froze the window on long texts
        EXPECT_TRUE(edit->hasFrame());
        EXPECT_EQ(edit->validator(), nullptr);
    }
    for (QPushButton* button : {window.newGameButton, window.execMoveButton, window.aiMoveButton,
                                window.undoButton, window.debugButton}) {
        EXPECT_FALSE(button->isCheckable());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->isDefault());
    }
    EXPECT_EQ(window.newGameButton->text(), "New Game");
    EXPECT_EQ(window.debugButton->text(), "DBG ON");
    EXPECT_EQ(window.statsText->text(), "Aistatistics:");
    EXPECT_TRUE(window.statsText->wordWrap());
    EXPECT_EQ(window.statsText->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(window.moveList->count(), 0);
    EXPECT_FALSE(window.moveList->isSortingEnabled());
    EXPECT_EQ(window.moveList->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(MainWindowTest, PatternBitmapsAndIconAreResources) {
    struct Bitmap {
        const char* path;
        QRgb colour;
    };
    for (const Bitmap& b : {Bitmap{":/lattix/bitmaps/105.bmp", kYellowPattern},
                            Bitmap{":/lattix/bitmaps/104.bmp", kBluePattern}}) {
        const QImage image(QString::fromLatin1(b.path));
        ASSERT_EQ(image.size(), QSize(5, 5)) << b.path;
        EXPECT_LE(image.colorCount(), 16) << b.path;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(image.pixel(x, y), x == 2 || y == 2 ? b.colour : kWhite)
                    << b.path << " " << x << "," << y;
    }
    for (const int size : {32, 16}) {
        const QImage image(QString(":/lattix/icons/lattix_%1.png").arg(size));
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_LE(image.colorCount(), 16);
        EXPECT_EQ(programIcon()
                      .pixmap(QSize(size, size), 1.0)
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32),
                  image.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(MainWindowTest, ExecMovePlaysTheMoveFieldAndUndoTakesItBack) {
    setField(window.moveEdit, "B1-C1");
    press(window.execMoveButton);
    EXPECT_EQ(moves(), QStringList{"B1-C1"});
    EXPECT_EQ(game->board().lastMove(), game->board().lineFromText("B1-C1"));
    press(window.execMoveButton); // the same line again is refused
    EXPECT_EQ(moves(), QStringList{"B1-C1"});

    press(window.undoButton);
    EXPECT_EQ(moves(), QStringList{});
    EXPECT_EQ(game->board().historyCount(), 0);
    press(window.undoButton); // nothing left to take back
    EXPECT_EQ(game->board().historyCount(), 0);
}

TEST_F(MainWindowTest, NewGameReadsTheSizeField) {
    setField(window.moveEdit, "A1-B1");
    press(window.execMoveButton);
    setField(window.sizeEdit, " 6 dots");
    press(window.newGameButton);
    EXPECT_EQ(game->board().size(), 6);
    EXPECT_EQ(moves(), QStringList{});

    setField(window.sizeEdit, "six");
    press(window.newGameButton);
    EXPECT_EQ(game->board().size(), 6);
    setField(window.sizeEdit, "27");
    press(window.newGameButton);
    EXPECT_EQ(game->board().size(), 6);
    setField(window.sizeEdit, "2");
    press(window.newGameButton);
    EXPECT_EQ(game->board().size(), 2);
}

TEST_F(MainWindowTest, AiDoMoveReadsDepthAndTimeFromTheComputersThread) {
    setField(window.depthEdit, "2");
    setField(window.timeEdit, "2000");
    press(window.aiMoveButton);
    EXPECT_TRUE(game->thinking() || game->board().historyCount() > 0);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_GE(window.moveList->count(), 1);
    EXPECT_EQ(window.moveList->count(), game->board().historyCount());
    EXPECT_EQ(window.moveList->item(0)->text().toStdString(),
              game->board().lineToText(game->board().lastMove()));
    EXPECT_TRUE(window.statsText->text().startsWith("time:"))
        << window.statsText->text().toStdString();
    EXPECT_EQ(status(), "");
}

TEST_F(MainWindowTest, DebugStatisticsShowFiveLines) {
    press(window.debugButton);
    setField(window.depthEdit, "1");
    press(window.aiMoveButton);
    ASSERT_TRUE(waitUntilIdle());
    const QStringList lines = window.statsText->text().split('\n');
    ASSERT_EQ(lines.size(), 5) << window.statsText->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith("l:"));
    EXPECT_TRUE(lines[4].startsWith("t:"));
}

TEST_F(MainWindowTest, DebugButtonTogglesDebugAndCaptionAndRepaints) {
    PaintCounter paints(window);
    for (const bool on : {true, false, true}) {
        const int before = paints.count;
        press(window.debugButton);
        EXPECT_EQ(game->debug.load(), on);
        EXPECT_EQ(window.debugButton->text(), on ? "DBG OFF" : "DBG ON");
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > before; }, kLongWait));
    }
}

TEST_F(MainWindowTest, SelectingInTheListOrTypingInAFieldTriggersNothing) {
    setField(window.moveEdit, "A1-B1");
    press(window.execMoveButton);
    QTest::mouseClick(window.moveList->viewport(), Qt::LeftButton, {},
                      window.moveList->visualItemRect(window.moveList->item(0)).center());
    QTest::mouseDClick(window.moveList->viewport(), Qt::LeftButton, {},
                       window.moveList->visualItemRect(window.moveList->item(0)).center());
    window.moveEdit->setFocus();
    window.moveEdit->selectAll();
    QTest::keyClicks(window.moveEdit, "B1-C1");
    QTest::keyClicks(window.sizeEdit, "5");
    EXPECT_EQ(game->board().historyCount(), 1);
    EXPECT_EQ(game->board().size(), 4);
    EXPECT_EQ(moves(), QStringList{"A1-B1"});
}

TEST_F(MainWindowTest, EnterInTheMoveFieldDoesWhatExecMoveDoes) {
    window.moveEdit->setFocus();
    window.moveEdit->selectAll();
    QTest::keyClicks(window.moveEdit, "B1-C1");
    QTest::keyClick(window.moveEdit, Qt::Key_Return);
    EXPECT_EQ(moves(), QStringList{"B1-C1"});
    QTest::keyClick(window.moveEdit, Qt::Key_Enter); // the keypad's
    EXPECT_EQ(moves(), QStringList{"B1-C1"}) << "a line already drawn is ignored, as by the button";
    window.moveEdit->selectAll();
    QTest::keyClicks(window.moveEdit, "A1-A2");
    QTest::keyClick(window.moveEdit, Qt::Key_Enter);
    EXPECT_EQ(moves(), (QStringList{"A1-A2", "B1-C1"}));
    EXPECT_EQ(window.moveEdit->text(), "A1-A2") << "the field keeps its text, as after the button";
}

TEST_F(MainWindowTest, EnterInTheOtherFieldsChangesNothing) {
    setField(window.moveEdit, "B1-C1");
    for (QLineEdit* field : {window.depthEdit, window.timeEdit, window.sizeEdit}) {
        const QString text = field->text();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_EQ(field->text(), text);
    }
    setField(window.sizeEdit, "5");
    window.sizeEdit->setFocus();
    QTest::keyClick(window.sizeEdit, Qt::Key_Return);
    EXPECT_EQ(game->board().size(), 4) << "Enter is not New Game";
    EXPECT_EQ(game->board().historyCount(), 0) << "nor Exec Move";
    EXPECT_FALSE(game->thinking()) << "nor Ai Do Move";
    EXPECT_EQ(window.debugButton->text(), "DBG ON");
    EXPECT_TRUE(moves().isEmpty());
}

// The board, the window itself, comes last; the statistics text takes no focus.
TEST_F(MainWindowTest, TabGoesThroughTheControlsInCreationOrderAndThenTheBoard) {
    const QList<QWidget*> order = {window.depthEdit,
                                   window.timeEdit,
                                   window.sizeEdit,
                                   window.moveEdit,
                                   window.newGameButton,
                                   window.execMoveButton,
                                   window.aiMoveButton,
                                   window.undoButton,
                                   window.debugButton,
                                   window.moveList,
                                   &window};
    window.depthEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.depthEdit->hasFocus(); }, kLongWait));
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "after " << i << " tabs";
    }
    for (int i = order.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "back to " << i;
    }
}

// Only the first 19 characters of a field are read; a field that held any text at all made
// every key lay out all of it, and a long enough text froze the window.
TEST_F(MainWindowTest, EveryFieldHoldsAtMost256CharactersTypedOrPasted) {
    for (QLineEdit* field : {window.depthEdit, window.timeEdit, window.sizeEdit, window.moveEdit}) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString(300, '7'));
        EXPECT_EQ(field->text(), QString(256, '7'));
        field->selectAll();
        field->insert(QString(100000, '8')); // what a paste does
        EXPECT_EQ(field->text(), QString(256, '8'));
        setField(field, QString(100000, '9'));
        EXPECT_EQ(field->text(), QString(256, '9'));
    }
}

TEST_F(MainWindowTest, AMoveFieldOf25CharactersSendsItsFirst19) {
    // Cut after 19 characters the text is A1-B1 with blanks after it. Read whole it would end
    // in digits, and name no line.
    const QString first19 = "A1-B1" + QString(14, ' ');
    setField(window.moveEdit, first19 + "000000");
    ASSERT_EQ(window.moveEdit->text().size(), 25);
    press(window.execMoveButton);
    EXPECT_EQ(moves(), QStringList{first19});
    EXPECT_EQ(game->board().lastMove(), game->board().lineFromText("A1-B1"));
}

struct TapCase {
    const char* name;
    QPoint point;
    const char* moveText;
};

class Tap : public MainWindowTest, public testing::WithParamInterface<TapCase> {};

TEST_P(Tap, PutsTheLinesMoveTextIntoTheMoveFieldAndPlaysNothing) {
    setField(window.moveEdit, "");
    QTest::mouseClick(&window, Qt::LeftButton, {}, GetParam().point);
    EXPECT_EQ(window.moveEdit->text(), GetParam().moveText);
    EXPECT_EQ(game->board().historyCount(), 0);
    EXPECT_EQ(moves(), QStringList{});
}

TEST_P(Tap, DoubleTapPlaysTheLineOnce) {
    MouseRecorder recorder(window);
    QTest::mouseDClick(&window, Qt::LeftButton, {}, GetParam().point);
    // As the window system sends it: the line is picked three times and played once.
    EXPECT_EQ(recorder.types,
              (QList<QEvent::Type>{QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseButtonRelease}));
    EXPECT_EQ(window.moveEdit->text(), GetParam().moveText);
    EXPECT_EQ(moves(), QStringList{GetParam().moveText});
    EXPECT_EQ(game->board().historyCount(), 1);
    EXPECT_EQ(game->board().lastMove(), game->board().lineFromText(GetParam().moveText));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Tap,
    testing::Values(TapCase{"Top", {135, 60}, "A1-B1"}, TapCase{"Left", {112, 100}, "A1-A2"},
                    TapCase{"Bottom", {145, 115}, "A2-B2"}, TapCase{"Right", {145, 60}, "B1-B2"},
                    TapCase{"FarCorner", {239, 319}, "C4-D4"}),
    [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, RightButtonPicksNothing) {
    setField(window.moveEdit, "");
    QTest::mouseClick(&window, Qt::RightButton, {}, {135, 60});
    QTest::mouseDClick(&window, Qt::RightButton, {}, {135, 60});
    EXPECT_EQ(window.moveEdit->text(), "");
    EXPECT_EQ(game->board().historyCount(), 0);
}

TEST_F(MainWindowTest, FreeLinesAreOnePixelGrey) {
    const QImage image = render();
    EXPECT_EQ(image.pixel(130, 50), kGrey);  // A1-B1
    EXPECT_EQ(image.pixel(110, 90), kGrey);  // A1-A2
    EXPECT_EQ(image.pixel(230, 230), kGrey); // D3-D4
    EXPECT_EQ(image.pixel(210, 269), kGrey); // C4-D4
    for (const QPoint beside : {QPoint(130, 49), QPoint(130, 51), QPoint(109, 90), QPoint(111, 90)})
        EXPECT_EQ(image.pixel(beside), kWhite) << beside.x() << "," << beside.y();
}

TEST_F(MainWindowTest, PlayersLinesAreFivePixelsAndTheLastMoveIsYellowGreen) {
    for (const char* move : {"A1-B1", "C1-D1", "D2-D3", "A4-B4"})
        game->humanMove(move);
    const QImage image = render();
    // A horizontal line at y = 50 covers rows 48 to 52; a vertical one at x = 230 columns 228
    // to 232.
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(image.pixel(130, 50 + d), kAmber) << d;        // player 1: A1-B1
        EXPECT_EQ(image.pixel(210, 50 + d), kBlue) << d;         // player 2: C1-D1
        EXPECT_EQ(image.pixel(230 + d, 160), kAmber) << d;       // player 1: D2-D3
        EXPECT_EQ(image.pixel(130, 269 + d), kYellowGreen) << d; // last: A4-B4
    }
    for (const int d : {-3, 3}) {
        EXPECT_EQ(image.pixel(130, 50 + d), kWhite) << d;
        EXPECT_EQ(image.pixel(210, 50 + d), kWhite) << d;
        EXPECT_EQ(image.pixel(230 + d, 160), kWhite) << d;
        EXPECT_EQ(image.pixel(130, 269 + d), kWhite) << d;
    }
    EXPECT_EQ(image.pixel(170, 50), kGrey); // B1-C1 is still free
}

TEST_F(MainWindowTest, WonQuadsShowTheirOwnersPatternFromTheClientOrigin) {
    // Player 2 closes quad 0 and moves again; then player 1 closes quad 2.
    for (const char* move :
         {"A1-B1", "A1-A2", "B1-B2", "A2-B2", "C1-D1", "C1-C2", "D1-D2", "C2-D2"})
        game->humanMove(move);
    ASSERT_EQ(game->board().quads()[0].owner, 2);
    ASSERT_EQ(game->board().quads()[2].owner, 1);
    const QImage image = render();

    struct Area {
        int left;
        QRgb colour;
    };
    // Inside each quad, clear of its 5-pixel sides: x 110..150 and 190..230, y 50..123.
    for (const Area area : {Area{110, kBluePattern}, Area{190, kYellowPattern}}) {
        for (int y = 53; y <= 120; ++y) {
            for (int x = area.left + 3; x <= area.left + 37; ++x) {
                const QRgb expected = x % 5 == 2 || y % 5 == 2 ? area.colour : kWhite;
                ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(image.pixel(167, 87), kWhite); // quad 1 is nobody's
}

TEST_F(MainWindowTest, DebugLabelsAppearOnlyWithDebugOn) {
    // The label of A1-B1 starts at its midpoint (130, 50), that of A1-A2 at (110, 86).
    const QRect labels[] = {{131, 53, 19, 20}, {112, 87, 15, 20}};
    QImage image = render();
    for (const QRect& r : labels) {
        EXPECT_FALSE(contains(image, r, kTextBackground));
        EXPECT_FALSE(contains(image, r, kTextColour));
    }
    press(window.debugButton);
    image = render();
    for (const QRect& r : labels) {
        EXPECT_TRUE(contains(image, r, kTextBackground));
        EXPECT_TRUE(contains(image, r, kTextColour));
    }
}

TEST_F(MainWindowTest, StatusTextShowsWhileTheComputerThinks) {
    const QRect statusArea(121, 161, 26, 25); // right of (120, 160), left of the line at 150
    EXPECT_FALSE(contains(render(), statusArea, kTextBackground));

    // On 8 × 8 dots no search reaches depth 25: the computer thinks for its full second.
    setField(window.sizeEdit, "8");
    press(window.newGameButton);
    setField(window.timeEdit, "1000");
    press(window.aiMoveButton);
    ASSERT_TRUE(game->thinking());
    EXPECT_EQ(status(), "   Ai thinking !!!!   ");
    EXPECT_TRUE(contains(render(), QRect(121, 161, 100, 25), kTextBackground));
    EXPECT_TRUE(contains(render(), QRect(121, 161, 100, 25), kTextColour));

    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(contains(render(), statusArea, kTextBackground));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(game->board().historyCount(), 1);
    EXPECT_EQ(moves().size(), 1);
}

// The computer opens on 3 × 3 dots; the user answers each turn with a double tap on the first
// free line, until the game is over and the result is shown.
TEST_F(MainWindowTest, WholeGameThroughTheWindow) {
    setField(window.sizeEdit, "3");
    press(window.newGameButton);
    setField(window.depthEdit, "3");
    setField(window.timeEdit, "2000");
    press(window.aiMoveButton);

    int taps = 0;
    while (true) {
        ASSERT_TRUE(waitUntilIdle());
        const Board& board = game->board();
        if (board.freeCount() == 0)
            break;
        ASSERT_LT(++taps, 20);
        bool tapped = false;
        for (std::int32_t q = 0; q < board.quadCount() && !tapped; ++q) {
            std::int32_t column = 0;
            std::int32_t row = 0;
            const Quad& quad = board.quadAt(q, column, row);
            for (const Quad::Side side : {Quad::Top, Quad::Left, Quad::Right, Quad::Bottom}) {
                if (quad.sides[side]->isDrawn())
                    continue;
                const std::int32_t line = quad.sides[side]->index;
                const std::int32_t before = board.historyCount();
                QTest::mouseDClick(&window, Qt::LeftButton, {}, tapPointFor(column, row, side));
                EXPECT_EQ(window.moveEdit->text().toStdString(), board.lineToText(line));
                ASSERT_TRUE(waitUntilIdle());
                EXPECT_TRUE(board.lines()[line].isDrawn());
                EXPECT_GT(board.historyCount(), before);
                tapped = true;
                break;
            }
        }
        ASSERT_TRUE(tapped);
    }
    EXPECT_EQ(moves().size(), 12);
    const std::string result = status();
    EXPECT_TRUE(result == "   I win >:)   " || result == "   Draw :/   " ||
                result == "   You win :(   ")
        << '"' << result << '"';
    EXPECT_TRUE(contains(render(), QRect(121, 161, 100, 25), kTextColour));
}

TEST_F(MainWindowTest, ClosingDuringALongSearchEndsTheLoopAndTheGamePromptly) {
    setField(window.sizeEdit, "10");
    press(window.newGameButton);
    setField(window.timeEdit, "600000");
    QTimer::singleShot(0, &window, [&] {
        press(window.aiMoveButton);
        // Let the computer's thread get into its search before the window closes.
        QTimer::singleShot(100, &window, [&] { window.close(); });
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());

    QElapsedTimer clock;
    clock.start();
    game.reset();
    EXPECT_LT(clock.elapsed(), 30000); // the search alone was allowed ten minutes
}

// The computer's thread starts by reading the time field, which waits for this thread; the
// window closes before this thread serves it.
TEST_F(MainWindowTest, ClosingBeforeTheComputersFirstReadReleasesIt) {
    setField(window.timeEdit, "600000");
    window.onCommand(window.aiMoveButton);
    window.close();
    QElapsedTimer clock;
    clock.start();
    game.reset();
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(MainWindowTest, ServicesDoNothingOnceTheWindowHasShutDown) {
    window.shutDown();
    window.addMoveText("A1-B1");
    window.setStats("time:1");
    window.clearMoves();
    window.redraw();
    EXPECT_EQ(window.readDepth(), 0);
    EXPECT_EQ(window.readTime(), 0);
    EXPECT_EQ(window.moveList->count(), 0);
    EXPECT_EQ(window.statsText->text(), "Aistatistics:");
}

TEST(MainWindowBeforeCreate, ServicesDoNothing) {
    MainWindow window;
    Game game(window); // its first new game calls clearMoves and redraw
    window.addMoveText("A1-B1");
    window.setStats("x");
    window.removeTopMove();
    EXPECT_EQ(window.readDepth(), 0);
    EXPECT_EQ(window.readTime(), 0);
    EXPECT_EQ(window.moveList, nullptr);
}

} // namespace
} // namespace lattix
