// The board's preview: the line that a tap at the pointer would pick, marked while the pointer
// is over the board; with the keyboard focus on the board, the arrow keys move it from line to
// line and Enter or Space plays it. With the pointer away and the focus elsewhere nothing is
// marked, and the window paints as it would without the preview.
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "board/geometry.h"
#include "game/game.h"
#include "ui/board_geometry.h"
#include "ui/line_steps.h"
#include "ui/local_text.h"
#include "ui/main_window.h"

namespace lattix {

namespace {

std::int32_t viewSize(const Game& game) {
    std::int32_t size = 0;
    game.readDisplay([&](const Display& display) { size = display.view.size(); });
    return size;
}

} // namespace

// The board takes the focus from the tab order only, after the controls: a tap leaves the
// focus where it was.
void MainWindow::watchPointer() {
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    // Over a control the window gets no moves and no leave: the control's enter says it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

std::int32_t MainWindow::previewLine() const {
    if (game_ == nullptr || previewLine_ < 0 || previewSize_ != viewSize(*game_))
        return -1;
    return previewLine_;
}

void MainWindow::setPreview(std::int32_t line) {
    const std::int32_t size = game_ != nullptr ? viewSize(*game_) : 0;
    if (line == previewLine_ && size == previewSize_)
        return;
    previewLine_ = line;
    previewSize_ = size;
    update();
    describeBoard();
}

void MainWindow::pointerLeftBoard() {
    pointerOnBoard_ = false;
    if (!hasFocus())
        setPreview(-1);
}

void MainWindow::pointerAt(QPoint point) {
    if (game_ == nullptr)
        return;
    const std::int32_t size = viewSize(*game_);
    if (!overBoard(boardGeometry(size, clientWidth, clientHeight), point.x(), point.y())) {
        pointerLeftBoard();
        return;
    }
    pointerOnBoard_ = true;
    setPreview(pickLine(size, clientWidth, clientHeight, point.x(), point.y()));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position().toPoint());
}

// Also when a menu or a dialog over the window has closed and the pointer is over it again.
// A menu that opens over the board takes the pointer without moving it: the preview stays, as
// it was when the menu closes.
void MainWindow::leaveEvent(QEvent*) {
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (!rect().contains(pointer) || !pointerOnBoard_)
        pointerLeftBoard();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter)
        pointerLeftBoard();
    return QWidget::eventFilter(watched, event);
}

// From the tab order the preview starts at the line already previewed, else at the first
// free line.
void MainWindow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (game_ == nullptr || previewLine() >= 0)
        return;
    std::int32_t first = 0;
    game_->readDisplay([&](const Display& display) {
        const std::int32_t lines = lattix::geometry::lineCount(display.view.size());
        while (first < lines - 1 && display.view.lines()[first].owner != 0)
            ++first;
    });
    setPreview(first);
}

// A menu takes the focus only while it is open, and gives it back.
void MainWindow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!pointerOnBoard_ && event->reason() != Qt::PopupFocusReason)
        setPreview(-1);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (game_ == nullptr || previewLine() < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::int32_t size = viewSize(*game_);
    switch (event->key()) {
    case Qt::Key_Left:
        setPreview(stepLine(size, previewLine_, Step::Left));
        break;
    case Qt::Key_Right:
        setPreview(stepLine(size, previewLine_, Step::Right));
        break;
    case Qt::Key_Up:
        setPreview(stepLine(size, previewLine_, Step::Up));
        break;
    case Qt::Key_Down:
        setPreview(stepLine(size, previewLine_, Step::Down));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        playPreview();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// As a double tap on the line plays it: its text goes into the move field and is played.
void MainWindow::playPreview() {
    std::string text;
    game_->readDisplay(
        [&](const Display& display) { text = display.view.lineToText(previewLine_); });
    moveEdit->setText(toWideText(text));
    execMove();
}

std::string MainWindow::previewDescription() const {
    const std::int32_t line = previewLine();
    if (line < 0)
        return {};
    std::string words;
    game_->readDisplay([&](const Display& display) {
        const bool drawn = display.view.lines()[line].owner != 0;
        words = " Previewed line " + display.view.lineToText(line) +
                (drawn ? ", drawn." : ", free: Enter or Space draws it.");
    });
    return words;
}

} // namespace lattix
