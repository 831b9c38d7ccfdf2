#include "playback/DriveByWire.h"

#include "playback/PlayEngine.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueMgr.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteControlCenter.h"
#include "platform/Singleton.h"

using platform::RemoteControlCenter;

namespace {

// The bus status that a play state leaves; an empty text for states that change nothing.
QString statusOf(int state)
{
    switch (state) {
    case 2:
    case 13:
        return QStringLiteral("Playing");
    case 4:
        return QStringLiteral("Paused");
    case 3:
    case 23:
        return QStringLiteral("Stopped");
    default:
        return {};
    }
}

SongInfoPtr queueSong()
{
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    return queue ? queue->songInfoForIndex(queue->curPlayIndex()) : nullptr;
}

} // namespace

std::shared_ptr<DriveByWire> DriveByWire::ShareInstance() { return platform::Singleton<DriveByWire>::shared(); }

void DriveByWire::reset() { platform::Singleton<DriveByWire>::reset(); }

DriveByWire::DriveByWire()
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("PALY_STATE"), this, [this](const QString&, const QVariantMap& info) { NotiPlayStateChange(info); });
}

DriveByWire::~DriveByWire() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void DriveByWire::remoteControlReceivedWithEvent(int subtype)
{
    const auto controls = PlayMgr::shareInstance();
    switch (subtype) {
    case RemoteControlCenter::Play:
    case RemoteControlCenter::Pause:
    case RemoteControlCenter::TogglePlayPause:
        controls->PlayOrPause();
        break;
    case RemoteControlCenter::NextTrack:
        controls->playNextMusic(true);
        break;
    case RemoteControlCenter::PreviousTrack:
        controls->playPreMusic(true);
        break;
    default:
        break;
    }
}

void DriveByWire::NotiPlayStateChange(const QVariantMap& info)
{
    const int state = info.value(QStringLiteral("CurState")).toInt();
    if (const QString status = statusOf(state); !status.isEmpty())
        RemoteControlCenter::defaultCenter()->setPlaybackStatus(status);
    if (state != 1 && state != 22)
        return;
    if (const SongInfoPtr song = queueSong())
        SetPlayViewTitle(song->musictitle(), QImage());
}

void DriveByWire::SetPlayViewTitle(const QString& title, const QImage& image)
{
    if (title.isNull())
        return;
    QVariantMap info;
    info.insert(QLatin1String(RemoteControlCenter::kTitle), title);
    PlayEngine* engine = PlayEngine::instance();
    if (const SongInfoPtr held = engine ? engine->curPlaySongInfo() : nullptr) {
        info.insert(QLatin1String(RemoteControlCenter::kDuration), int(held->duration()));
        info.insert(QLatin1String(RemoteControlCenter::kArtist), held->singerName());
    }
    if (!image.isNull())
        info.insert(QLatin1String(RemoteControlCenter::kArtwork), image);
    RemoteControlCenter::defaultCenter()->setNowPlayingInfo(info);
}
