/*
 * Exports an object and a service name on a D-Bus connection and keeps clients told of player
 * changes. Calls from the bus go to the two adaptors, while changes in the remote control centre
 * come back through listeners, hop to the main thread and leave as signals. A start first undoes
 * the previous one, and the signals are sent only while registered.
 */
#include "platform/MprisService.h"

#include "platform/MainThread.h"
#include "platform/PlatformLog.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"
#include "platform/RemoteControlCenter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>

#include <cmath>

namespace platform {

MprisService::MprisService(QObject* parent)
    : QObject(parent)
    , m_bus(QStringLiteral("unconnected"))
    , m_alive(std::make_shared<bool>(true))
{
    // Qt exports adaptors that are children of the registered object; being children, they are
    // also deleted with it.
    new MprisRootAdaptor(this);
    m_player = new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    *m_alive = false;
    stop();
}

bool MprisService::start(const QDBusConnection& bus)
{
    // Must run before m_bus is replaced, since the name and object are released on the old
    // connection.
    stop();
    m_bus = bus;
    if (!m_bus.isConnected())
        return false;
    // The object goes first, so that a client that sees the name appear finds it already there.
    if (!m_bus.registerObject(QLatin1String(kObjectPath), this))
        return false;
    if (!m_bus.registerService(QLatin1String(kServiceName))) {
        m_bus.unregisterObject(QLatin1String(kObjectPath));
        return false;
    }
    m_registered = true;
    // One listener serves every later start; another would announce each change twice.
    if (m_listening)
        return true;
    m_listening = true;
    QPointer<MprisService> self(this);
    std::weak_ptr<bool> alive = m_alive;
    RemoteControlCenter::defaultCenter()->addListener([self, alive] {
        performOnMain([self, alive] {
            // Checked when the main thread runs the call, not when it is queued, as the service
            // may go in between.
            const auto a = alive.lock();
            if (a && *a && self)
                self->announceChanges();
        });
    });
    RemoteControlCenter::defaultCenter()->addSeekListener([self, alive](double seconds) {
        performOnMain([self, alive, seconds] {
            const auto a = alive.lock();
            if (a && *a && self)
                self->announceSeek(seconds);
        });
    });
    return true;
}

void MprisService::stop()
{
    if (!m_registered)
        return;
    // The quit waits no longer than this for the bus to let the name go: one that stopped
    // answering held it for the whole time-out of a call (25 s), and the bus frees the name
    // anyway when the application's connection ends.
    constexpr int kReleaseTimeoutMs = 500;
    QDBusConnectionInterface* bus = m_bus.interface();
    const int timeout = bus->timeout();
    bus->setTimeout(kReleaseTimeoutMs);
    if (!m_bus.unregisterService(QLatin1String(kServiceName)))
        qCWarning(lcPlatform) << "media controls: the bus did not release their name:" << m_bus.lastError().message();
    // The interface object belongs to the connection, so the old timeout is put back for its other
    // users.
    bus->setTimeout(timeout);
    m_bus.unregisterObject(QLatin1String(kObjectPath));
    m_registered = false;
}

void MprisService::announceChanges()
{
    if (!m_registered)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    QVariantMap changed;
    changed.insert(QStringLiteral("PlaybackStatus"), m_player->playbackStatus());
    changed.insert(QStringLiteral("Metadata"), m_player->metadata());
    changed.insert(QStringLiteral("Volume"), m_player->volume());
    changed.insert(QStringLiteral("CanSeek"), m_player->canSeek());
    // The last argument lists properties invalidated without a value; none are, as the new values
    // travel in the map.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_bus.send(signal);
}

} // namespace platform

namespace platform {

void MprisService::announceSeek(double seconds)
{
    if (m_registered)
        emit m_player->Seeked(qlonglong(std::llround(seconds * 1e6)));
}

} // namespace platform
