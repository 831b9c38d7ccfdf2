/*
 * Asks the session bus's screen saver to hold off while the timer is disabled, and takes the
 * request back when it is enabled. The Inhibit call is asynchronous, so the cookie needed to undo
 * it arrives later, in the watcher's handler. File-wide variables without a lock link the two,
 * which is why calls belong on the main thread.
 */
#include "platform/IdleTimer.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

bool g_disabled = false;
// The screen saver's cookie of the hold in force, and which request a reply belongs to: a reply
// that comes after the timer was enabled again gives its hold back at once.
quint32 g_cookie = 0;
bool g_holding = false;
quint64 g_request = 0;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

void release(QDBusConnection bus, quint32 cookie)
{
    QDBusMessage unInhibit = call(QStringLiteral("UnInhibit"));
    unInhibit << cookie;
    bus.asyncCall(unInhibit);
}

} // namespace

void IdleTimer::setDisabled(bool disabled)
{
    if (disabled == g_disabled)
        return;
    // Set before the bus is tried, so isDisabled() tells what was asked for, even without a bus.
    g_disabled = disabled;
    const quint64 request = ++g_request;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!disabled) {
        // While the reply is still on its way there is no cookie to give back; the handler below
        // does it then.
        if (g_holding)
            release(bus, g_cookie);
        g_holding = false;
        return;
    }
    QDBusMessage inhibit = call(QStringLiteral("Inhibit"));
    inhibit << QCoreApplication::applicationName() << QStringLiteral("playing");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [bus, request](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            qCInfo(lcPlatform) << "the screen saver keeps its time:" << reply.error().message();
            return;
        }
        // Disable, enable, disable makes requests 1, 2 and 3: the reply to 1 is released although
        // the timer is disabled again, and only that to 3 is kept.
        if (request == g_request && g_disabled) {
            g_cookie = reply.value();
            g_holding = true;
        } else {
            release(bus, reply.value());
        }
    });
}

bool IdleTimer::isDisabled() { return g_disabled; }

} // namespace platform
