#include "ui/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "board/geometry.h"
#include "game/game.h"
#include "ui/balloon.h"
#include "ui/board_geometry.h"
#include "ui/board_painter.h"
#include "ui/board_view.h"
#include "ui/decimal_text.h"
#include "ui/game_menu.h"
#include "ui/local_text.h"
#include "ui/refusal_words.h"

namespace lattix {

namespace {

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 320;
constexpr int kControlX = 5;
constexpr int kControlWidth = 80;
constexpr int kControlHeight = 20;

// Event coordinates travel as unsigned 16-bit values, so a release outside the window after
// a press inside it arrives far right or far below instead of negative.
std::int32_t eventCoordinate(int value) {
    return value & 0xFFFF;
}

QLineEdit* makeEdit(QWidget* parent, const char* text, int y) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setGeometry(kControlX, y, kControlWidth, kControlHeight);
    // Far more than a read takes, and short enough that laying out the text on every key
    // stays quick: unlimited, a flood of typing kept the window busy for minutes.
    edit->setMaxLength(MainWindow::kFieldCapacity);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* text, int y) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setGeometry(kControlX, y, kControlWidth, kControlHeight);
    button->setAutoDefault(false);
    return button;
}

} // namespace

MainWindow::MainWindow()
    : pens(makePens()), calls_([this] {
          QMetaObject::invokeMethod(
              this, [this] { calls_.runPending(); }, Qt::QueuedConnection);
      }) {}

MainWindow::~MainWindow() {
    shutDown();
}

void MainWindow::create(Game& game) {
    game_ = &game;
    setWindowTitle(QStringLiteral("Lattix AI")); // describeBoard() adds the score below
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    move(0, 0);
    QWidget::resize(kClientWidth, kClientHeight);
    createControls(this);
    describeControls();
    watchPointer();
    balloon_ = std::make_unique<Balloon>(*this);
    menu_ = new GameMenu(*this, game);
    brushes = makePatternBrushes();
    open_ = true;
    describeBoard();
}

void MainWindow::show() {
    QWidget::show();
    activateWindow();
    showLongStatus(); // such as the fault of a record opened at the start
}

void MainWindow::shutDown() {
    open_ = false;
    calls_.shutDown();
}

void MainWindow::createControls(QWidget* parent) {
    depthEdit = makeEdit(parent, kFirstDepth, 60);
    timeEdit = makeEdit(parent, kFirstTime, 80);
    sizeEdit = makeEdit(parent, kFirstSize, 100);
    moveEdit = makeEdit(parent, "A1-B1", 120);
    newGameButton = makeButton(parent, "New Game", 140);
    execMoveButton = makeButton(parent, "Exec Move", 160);
    aiMoveButton = makeButton(parent, "Ai Do Move", 180);
    undoButton = makeButton(parent, "Undo move", 200);
    debugButton = makeButton(parent, "DBG ON", 220);

    statsText = new QLabel(QStringLiteral("Aistatistics:"), parent);
    statsText->setGeometry(kControlX, 240, kControlWidth, 90);
    statsText->setTextFormat(Qt::PlainText);
    statsText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statsText->setWordWrap(true);

    moveList = new QListWidget(parent);
    moveList->setGeometry(kControlX, 5, kControlWidth, 50);
    moveList->setSortingEnabled(false);
    moveList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    moveList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (QPushButton* button :
         {newGameButton, execMoveButton, aiMoveButton, undoButton, debugButton})
        connect(button, &QPushButton::clicked, this, [this, button] { onCommand(button); });
    // What a desktop user expects of the move field; Enter in the other fields does nothing.
    connect(moveEdit, &QLineEdit::returnPressed, this, [this] { execMove(); });
}

void MainWindow::onCommand(const QObject* control) {
    if (control == undoButton)
        undoMove();
    else if (control == aiMoveButton)
        aiMove();
    else if (control == execMoveButton)
        execMove();
    else if (control == newGameButton)
        newGame();
    else if (control == debugButton)
        switchDebug();
}

bool MainWindow::newGame() {
    if (game_ == nullptr)
        return false;
    const Refusal refusal = game_->newGame(readNumber(sizeEdit));
    sayWhy(refusal, sizeEdit->text().left(kFieldReadLength));
    return refusal == Refusal::none;
}

void MainWindow::execMove() {
    const QString text = moveEdit->text().left(kFieldReadLength);
    sayWhy(playMoveText(text), text);
}

Refusal MainWindow::playMoveText(const QString& text) {
    if (game_ == nullptr)
        return Refusal::none;
    const std::string narrow = toNarrowText(text);
    return game_->humanMove(std::string_view(narrow).substr(0, kMoveTextCapacity - 1));
}

void MainWindow::aiMove() {
    if (game_ != nullptr)
        sayWhy(game_->startAi());
}

void MainWindow::sayWhy(Refusal refusal, const QString& input, const QRect* anchor) {
    if (game_ == nullptr || balloon_ == nullptr)
        return;
    const QString words = refusalWords(refusal, input, game_->board().size());
    if (words.isEmpty())
        return;
    const QWidget* field = moveEdit;
    if (refusal == Refusal::badSize)
        field = sizeEdit;
    else if (refusal == Refusal::badDepth)
        field = depthEdit;
    else if (refusal == Refusal::badTime)
        field = timeEdit;
    const bool aMove = refusal == Refusal::noLine || refusal == Refusal::drawnLine;
    balloon_->showBeside(anchor != nullptr && aMove ? *anchor : field->geometry(), words);
}

void MainWindow::showLongStatus() {
    if (game_ == nullptr || balloon_ == nullptr || !isVisible())
        return;
    const std::string status = game_->status();
    if (status == lastStatus_)
        return;
    lastStatus_ = status;
    const QString text = toWideText(status).trimmed();
    const Point at = statusAt(clientWidth, clientHeight);
    const TextBox box = textBoxAt(at.x, at.y, std::int32_t(status.size()));
    // The painter clips the text to its box and the window to its edge.
    const int visible = std::min(box.x + box.width, clientWidth) - box.x;
    const int leading = int(status.find_first_not_of(' '));
    if (text.isEmpty() || fontMetrics().horizontalAdvance(
                              toWideText(status).left(leading + int(text.size()))) <= visible)
        return;
    // At the status line's height from the board area's left edge, so that it has room to wrap.
    balloon_->showBeside(QRect(kControlX + kControlWidth, box.y, 0, box.height), text);
}

void MainWindow::undoMove() {
    if (game_ != nullptr)
        game_->undoMove();
}

void MainWindow::switchDebug() {
    if (game_ == nullptr)
        return;
    const bool debug = !game_->debug;
    game_->debug = debug;
    debugButton->setText(debug ? QStringLiteral("DBG OFF") : QStringLiteral("DBG ON"));
    redraw();
}

void MainWindow::restoreFirstValues() {
    depthEdit->setText(QString::fromLatin1(kFirstDepth));
    timeEdit->setText(QString::fromLatin1(kFirstTime));
    sizeEdit->setText(QString::fromLatin1(kFirstSize));
    move(0, 0);
    QWidget::resize(kClientWidth, kClientHeight);
}

void MainWindow::onClick(std::int32_t x, std::int32_t y, bool execute) {
    if (game_ == nullptr)
        return;
    std::string text;
    game_->readDisplay([&](const Display& display) {
        text = pickMoveText(display.view, clientWidth, clientHeight, x, y);
    });
    moveEdit->setText(toWideText(text));
    if (!execute)
        return;
    const QString read = moveEdit->text().left(kFieldReadLength);
    const QRect tap(x, y, 1, 1);
    sayWhy(playMoveText(read), read, &tap);
}

void MainWindow::onResize(std::int32_t width, std::int32_t height) {
    clientWidth = width;
    clientHeight = height;
    redraw();
}

void MainWindow::paint(QPainter& painter) {
    if (game_ == nullptr)
        return;
    BoardPainter canvas(painter, pens, brushes);
    const bool debug = game_->debug;
    const std::int32_t marks[] = {previewLine(), menu_ != nullptr ? menu_->hintMoveLine() : -1};
    game_->readDisplay([&](const Display& display) {
        lattix::paint(display, debug, clientWidth, clientHeight, canvas);
        const std::int32_t size = display.view.size();
        const BoardGeometry geometry = boardGeometry(size, clientWidth, clientHeight);
        for (const std::int32_t line : marks) {
            if (line < 0 || line >= lattix::geometry::lineCount(size))
                continue;
            const Segment segment = lineSegment(geometry, size, line);
            canvas.drawMark(segment.start.x, segment.start.y, segment.end.x, segment.end.y);
        }
    });
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    onResize(eventCoordinate(event->size().width()), eventCoordinate(event->size().height()));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    onClick(eventCoordinate(point.x()), eventCoordinate(point.y()), false);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    onClick(eventCoordinate(point.x()), eventCoordinate(point.y()), true);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shutDown();
    if (balloon_ != nullptr)
        balloon_->hide();
    // The program ends with the window: a running search need not go on to its end, and a
    // hint is of no more use.
    if (game_ != nullptr) {
        game_->endHint();
        game_->halt();
    }
    event->accept();
}

QIcon programIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/lattix/icons/lattix_32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/lattix/icons/lattix_16.png"), QSize(16, 16));
    return icon;
}

} // namespace lattix
