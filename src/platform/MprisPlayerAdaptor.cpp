#include "platform/MprisPlayerAdaptor.h"

#include "platform/NowPlayingCoverFile.h"
#include "platform/RemoteControlCenter.h"

#include <QCryptographicHash>
#include <QImage>
#include <QUrl>

#include <cmath>

namespace platform {

namespace {

constexpr double kMicroseconds = 1e6;

std::shared_ptr<RemoteControlCenter> center() { return RemoteControlCenter::defaultCenter(); }
void send(int subtype) { center()->receive(subtype); }

QString info(const char* key) { return center()->nowPlayingInfo().value(QLatin1String(key)).toString(); }

// Microseconds of the song that plays; 0 when its length is not known.
qlonglong lengthUs()
{
    return qlonglong(center()->nowPlayingInfo().value(QLatin1String(RemoteControlCenter::kDuration)).toDouble()
                     * kMicroseconds);
}

} // namespace

QDBusObjectPath MprisPlayerAdaptor::trackPath(const QString& trackId)
{
    if (trackId.isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // Object paths take letters, digits and "_" only: the id is hashed into hex digits.
    const QByteArray digest = QCryptographicHash::hash(trackId.toUtf8(), QCryptographicHash::Md5).toHex();
    return QDBusObjectPath(QStringLiteral("/org/mubix/track/t") + QString::fromLatin1(digest));
}

QString MprisPlayerAdaptor::playbackStatus() const { return center()->playbackStatus(); }

QVariantMap MprisPlayerAdaptor::metadata() const
{
    const QVariantMap now = center()->nowPlayingInfo();
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(trackPath(now.value(QLatin1String(RemoteControlCenter::kTrackId)).toString())));
    if (now.contains(QLatin1String(RemoteControlCenter::kTitle)))
        m.insert(QStringLiteral("xesam:title"), now.value(QLatin1String(RemoteControlCenter::kTitle)).toString());
    const QString artist = now.value(QLatin1String(RemoteControlCenter::kArtist)).toString();
    if (!artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (now.contains(QLatin1String(RemoteControlCenter::kDuration)))
        m.insert(QStringLiteral("mpris:length"), lengthUs());
    const QImage cover = now.value(QLatin1String(RemoteControlCenter::kArtwork)).value<QImage>();
    if (!cover.isNull()) {
        // Clients read the cover from a file.
        const QString path = NowPlayingCoverFile::instance().pathFor(cover);
        if (!path.isNull())
            m.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(path).toString());
    }
    return m;
}

qlonglong MprisPlayerAdaptor::position() const { return qlonglong(std::llround(center()->position() * kMicroseconds)); }

double MprisPlayerAdaptor::volume() const { return center()->volume(); }

void MprisPlayerAdaptor::setVolume(double volume) { center()->setVolume(volume); }

bool MprisPlayerAdaptor::canSeek() const { return center()->canSeek(); }

void MprisPlayerAdaptor::Play() { send(RemoteControlCenter::Play); }
void MprisPlayerAdaptor::Pause() { send(RemoteControlCenter::Pause); }
void MprisPlayerAdaptor::PlayPause() { send(RemoteControlCenter::TogglePlayPause); }
void MprisPlayerAdaptor::Stop()
{
    // The remote controls of the tablet have no stop, and the media keys of a desktop come here:
    // the song pauses and goes back to its start where it can, and stays there, stopped, until
    // it is played again (a seek leaves a paused song paused).
    send(RemoteControlCenter::Pause);
    if (canSeek())
        center()->seekTo(0);
    center()->holdStopped();
}
void MprisPlayerAdaptor::Next() { send(RemoteControlCenter::NextTrack); }
void MprisPlayerAdaptor::Previous() { send(RemoteControlCenter::PreviousTrack); }

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    if (!canSeek())
        return;
    const qlonglong target = position() + offset;
    const qlonglong length = lengthUs();
    if (length > 0 && target > length)
        return Next();
    center()->seekTo(double(std::max<qlonglong>(0, target)) / kMicroseconds);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    if (trackId != trackPath(info(RemoteControlCenter::kTrackId)) || position < 0 || position > lengthUs())
        return;
    center()->seekTo(double(position) / kMicroseconds);
}

} // namespace platform
