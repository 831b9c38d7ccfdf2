#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace platform {

// Closes a window whose native window another X client destroyed (the window taken away from
// under the application, as `xdotool windowclose` does) as the window manager's close would. Qt
// hears of the end but neither closes nor hides the widget: the application, which quits when
// its window closes, lived on without one, its home locked against the next start. Nothing
// happens on other platforms.
class WindowDestroyWatch : public QAbstractNativeEventFilter {
public:
    explicit WindowDestroyWatch(QWidget* window);
    ~WindowDestroyWatch() override;
    WindowDestroyWatch(const WindowDestroyWatch&) = delete;
    WindowDestroyWatch& operator=(const WindowDestroyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace platform
