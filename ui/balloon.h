#pragma once

#include <QLabel>

class QRect;

namespace lattix {

// A short word beside a field or the board of the window: why an input was refused, or a
// status line too long for the window in whole. It goes at the next input, a key or a mouse
// button pressed anywhere in the program. A window of its own, as a tool tip is, so that the
// window's controls and painting stay as they are.
class Balloon : public QLabel {
  public:
    explicit Balloon(QWidget& window);

    // Shows text right of anchor (in the window's coordinates), at its height, or below it
    // when there is no room to its right; wrapped to stay over the window.
    void showBeside(const QRect& anchor, const QString& text);
    // Where it stands, in the window's coordinates.
    QRect placeInWindow() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget& window_;
};

} // namespace lattix
