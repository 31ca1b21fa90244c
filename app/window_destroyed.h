#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <functional>

namespace lattix {

// Calls destroyed when another X client destroys the native window of window (xkill's kin,
// a window manager gone astray), so that the program ends as a close ends it instead of going
// on without a window. Elsewhere than on X it sees nothing.
class WindowDestroyed : public QAbstractNativeEventFilter {
  public:
    WindowDestroyed(const QWidget& window, std::function<void()> destroyed);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WId window_;
    std::function<void()> destroyed_;
};

} // namespace lattix
