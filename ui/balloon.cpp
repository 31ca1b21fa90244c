#include "ui/balloon.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>

namespace lattix {

namespace {

constexpr int kMargin = 4;     // between the balloon and its anchor or the window's edge
constexpr int kMinWidth = 100; // narrower than this to the right of the anchor: go below it

bool isInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyPress: {
        // A modifier alone is the start of a shortcut, not an input of its own.
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
               key != Qt::Key_Meta;
    }
    default:
        return false;
    }
}

} // namespace

Balloon::Balloon(QWidget& window)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), window_(window) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Note"));
    hide();
}

void Balloon::showBeside(const QRect& anchor, const QString& text) {
    const QWidget* window = &window_;
    setText(text);
    QPoint place(anchor.right() + 1 + kMargin, anchor.top());
    int room = window->width() - place.x() - kMargin;
    if (room < kMinWidth) {
        place = QPoint(std::max(kMargin, anchor.left()), anchor.bottom() + 1 + kMargin);
        room = window->width() - place.x() - kMargin;
    }
    // On one line where it fits: a wrapping label's own hint is narrower than that.
    const int natural = fontMetrics().horizontalAdvance(text) + 2 * (margin() + frameWidth()) + 1;
    const int width = std::min(natural, std::max(room, kMinWidth));
    resize(width, heightForWidth(width));
    place.setY(std::clamp(place.y(), 0, std::max(0, window->height() - height())));
    move(window->mapToGlobal(place));
    raise();
    show();
    // Watched from the end of the input that asked for it: a key that a field leaves to the
    // window goes on to it as the same input, and must not take the balloon away.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                qApp->installEventFilter(this);
        },
        Qt::QueuedConnection);
}

QRect Balloon::placeInWindow() const {
    return {window_.mapFromGlobal(pos()), size()};
}

bool Balloon::eventFilter(QObject* watched, QEvent* event) {
    if (isInput(*event))
        hide(); // and the input goes on to where it was meant
    return QLabel::eventFilter(watched, event);
}

void Balloon::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}

} // namespace lattix
