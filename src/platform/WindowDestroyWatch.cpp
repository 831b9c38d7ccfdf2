#include "platform/WindowDestroyWatch.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>

#include <cstdint>

namespace platform {

namespace {

// The X protocol's DestroyNotify event as the xcb platform hands it over (its layout is the
// protocol's, fixed since X11 began).
constexpr std::uint8_t kDestroyNotify = 17;
struct DestroyNotify {
    std::uint8_t responseType; // the high bit marks an event sent by another client
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};

} // namespace

WindowDestroyWatch::WindowDestroyWatch(QWidget* window)
    : m_window(window)
{
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

WindowDestroyWatch::~WindowDestroyWatch()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto* event = static_cast<const DestroyNotify*>(message);
    if ((event->responseType & 0x7f) != kDestroyNotify)
        return false;
    // Qt's own end of the window (an accepted close, a new native window) leaves the widget
    // without that window before the event comes.
    if (!m_window->testAttribute(Qt::WA_WState_Created) || event->window != m_window->internalWinId())
        return false;
    qCWarning(lcPlatform) << "the window was destroyed by another client: it closes";
    // Not inside Qt's handling of the event: the close hides the window and ends the main loop.
    QMetaObject::invokeMethod(
        m_window.data(),
        [window = m_window] {
            if (window)
                window->close();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace platform
