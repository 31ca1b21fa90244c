#include "app/window_destroyed.h"

#include <cstdint>
#include <utility>

namespace lattix {

namespace {

// DestroyNotify as the X protocol lays it out (xcb_destroy_notify_event_t), which is all that
// is read of it: the program needs no X headers of its own for it.
constexpr std::uint8_t kDestroyNotify = 17;
struct DestroyNotifyEvent {
    std::uint8_t responseType; // the event's code; the top bit marks a sent event
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};

} // namespace

WindowDestroyed::WindowDestroyed(const QWidget& window, std::function<void()> destroyed)
    : window_(window.winId()), destroyed_(std::move(destroyed)) {}

bool WindowDestroyed::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const DestroyNotifyEvent*>(message);
    if ((event->responseType & 0x7F) == kDestroyNotify && event->window == window_ && destroyed_) {
        // Once: the close that follows must not be taken for another destruction.
        std::exchange(destroyed_, nullptr)();
    }
    return false;
}

} // namespace lattix
