#include "platform/MprisPlayerAdaptor.h"

#include "platform/AppHome.h"
#include "platform/RemoteControlCenter.h"

#include <QDBusObjectPath>
#include <QImage>
#include <QUrl>

namespace platform {

namespace {
void send(int subtype) { RemoteControlCenter::defaultCenter()->receive(subtype); }
} // namespace

QString MprisPlayerAdaptor::playbackStatus() const { return RemoteControlCenter::defaultCenter()->playbackStatus(); }

QVariantMap MprisPlayerAdaptor::metadata() const
{
    const QVariantMap info = RemoteControlCenter::defaultCenter()->nowPlayingInfo();
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mubix/track/current"))));
    if (info.contains(QLatin1String(RemoteControlCenter::kTitle)))
        m.insert(QStringLiteral("xesam:title"), info.value(QLatin1String(RemoteControlCenter::kTitle)).toString());
    const QString artist = info.value(QLatin1String(RemoteControlCenter::kArtist)).toString();
    if (!artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (info.contains(QLatin1String(RemoteControlCenter::kDuration)))
        m.insert(QStringLiteral("mpris:length"),
                 qint64(info.value(QLatin1String(RemoteControlCenter::kDuration)).toInt()) * 1000000);
    const QImage cover = info.value(QLatin1String(RemoteControlCenter::kArtwork)).value<QImage>();
    if (!cover.isNull()) {
        // Clients read the cover from a file.
        const QString path = AppHome::cachesPath() + QStringLiteral("/nowplaying-cover.png");
        if (cover.save(path, "PNG"))
            m.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(path).toString());
    }
    return m;
}

void MprisPlayerAdaptor::Play() { send(RemoteControlCenter::Play); }
void MprisPlayerAdaptor::Pause() { send(RemoteControlCenter::Pause); }
void MprisPlayerAdaptor::PlayPause() { send(RemoteControlCenter::TogglePlayPause); }
void MprisPlayerAdaptor::Stop() { send(RemoteControlCenter::Stop); }
void MprisPlayerAdaptor::Next() { send(RemoteControlCenter::NextTrack); }
void MprisPlayerAdaptor::Previous() { send(RemoteControlCenter::PreviousTrack); }

} // namespace platform
