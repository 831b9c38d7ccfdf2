#include "platform/MprisService.h"

#include "platform/MainThread.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"
#include "platform/RemoteControlCenter.h"

#include <QDBusMessage>
#include <QPointer>

namespace platform {

MprisService::MprisService(QObject* parent)
    : QObject(parent), m_bus(QStringLiteral("unconnected")), m_alive(std::make_shared<bool>(true))
{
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
    stop();
    m_bus = bus;
    if (!m_bus.isConnected())
        return false;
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
            const auto a = alive.lock();
            if (a && *a && self)
                self->announceChanges();
        });
    });
    return true;
}

void MprisService::stop()
{
    if (!m_registered)
        return;
    m_bus.unregisterService(QLatin1String(kServiceName));
    m_bus.unregisterObject(QLatin1String(kObjectPath));
    m_registered = false;
}

void MprisService::announceChanges()
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    QVariantMap changed;
    changed.insert(QStringLiteral("PlaybackStatus"), m_player->playbackStatus());
    changed.insert(QStringLiteral("Metadata"), m_player->metadata());
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_bus.send(signal);
}

} // namespace platform
