/*
 * Links the play engine and the system's remote controls in both directions. Play state
 * notifications become a playback status and now-playing information, and remote events become
 * calls on the play controls. A new or restored song is published first without a picture; then a
 * cover lookup runs, its file is decoded, and the information is published again with the cover.
 * The request kept in m_songImageThread ties these steps together: an answer to another request is
 * dropped. Lookup and decoding callbacks hold a weak pointer, so the instance has to be owned by a
 * shared pointer.
 */
#include "playback/DriveByWire.h"

#include "foundation/fileengine.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteControlCenter.h"
#include "platform/Singleton.h"
#include "platform/VolumeSink.h"
#include "playback/PlayEngine.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/PlaybackLog.h"
#include "settings/PictureDecodeQueue.h"

using platform::RemoteControlCenter;

namespace {

// Media widgets show a cover small; the bus adaptor writes the picture to a file at each read.
constexpr int kCoverSide = 512;

// The bus status that a play state leaves; an empty text for states that change nothing.
QString statusOf(int state)
{
    switch (state) {
    case PlayStatePlaying:
    case PlayStateFirstSound: return QStringLiteral("Playing");
    case PlayStatePaused: return QStringLiteral("Paused");
    case PlayStateStopped:
    case PlayStateUserStopped: return QStringLiteral("Stopped");
    default: return {};
    }
}

// The id that names a song to remote controls, the same at every play: its hash, else its address.
QString trackIdOf(const SongInfo& song)
{
    if (!song.strFileHash().isEmpty())
        return song.strFileHash();
    // A song with neither hash nor address falls back to its file name.
    return song.songURL().isEmpty() ? song.fileName() : song.songURL();
}

// The engine's position, seeking and output volume, as remote controls ask for them.
RemoteControlCenter::Transport engineTransport()
{
    RemoteControlCenter::Transport t;
    // The engine is looked up at each call and not captured, so the transport outlasts an engine
    // that is installed later or taken away. Without one the position reads 0 and a seek does
    // nothing.
    t.position = [] {
        PlayEngine* engine = PlayEngine::instance();
        return engine ? engine->currentTime() : 0.0;
    };
    t.canSeek = [] {
        PlayEngine* engine = PlayEngine::instance();
        return engine && engine->canSeek();
    };
    t.seek = [](double seconds) {
        if (PlayEngine* engine = PlayEngine::instance())
            engine->seekTo(seconds);
    };
    t.volume = &platform::VolumeSink::volume;
    t.setVolume = &platform::VolumeSink::setVolume;
    return t;
}

} // namespace

std::shared_ptr<DriveByWire> DriveByWire::ShareInstance() { return platform::Singleton<DriveByWire>::shared(); }

void DriveByWire::reset() { platform::Singleton<DriveByWire>::reset(); }

DriveByWire::DriveByWire()
{
    // The observer captures a bare this, so the destructor has to remove it under the same owner
    // pointer.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("PALY_STATE"), this,
        [this](const QString&, const QVariantMap& info) { NotiPlayStateChange(info); });
    RemoteControlCenter::defaultCenter()->setTransport(engineTransport());
}

DriveByWire::~DriveByWire()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    RemoteControlCenter::defaultCenter()->setTransport({});
}

void DriveByWire::remoteControlReceivedWithEvent(int subtype)
{
    const auto controls = PlayMgr::shareInstance();
    PlayEngine* engine = PlayEngine::instance();
    // With no engine this is false: Pause then does nothing, while Play still reaches
    // PlayOrPause().
    const bool playing = engine && engine->isPlaying();
    switch (subtype) {
    // Pause while playing compares true with true and toggles; Play while playing compares true
    // with false and does not.
    case RemoteControlCenter::Play:
    case RemoteControlCenter::Pause:
        // Play while playing, or pause while paused, leaves the song as it is.
        if (playing == (subtype == RemoteControlCenter::Pause))
            controls->PlayOrPause();
        break;
    case RemoteControlCenter::TogglePlayPause: controls->PlayOrPause(); break;
    case RemoteControlCenter::NextTrack: controls->playNextMusic(true); break;
    case RemoteControlCenter::PreviousTrack: controls->playPreMusic(true); break;
    default: break;
    }
}

void DriveByWire::NotiPlayStateChange(const QVariantMap& info)
{
    const int state = info.value(QStringLiteral("CurState")).toInt();
    if (const QString status = statusOf(state); !status.isEmpty())
        RemoteControlCenter::defaultCenter()->setPlaybackStatus(status);
    // Title and cover depend on the song, not on its state, so a pause or a stop goes no further
    // than the status.
    if (state != PlayStateSongChosen && state != PlayStateRestored)
        return;
    if (const SongInfoPtr song = currentQueueSong())
        SetPlayViewTitle(song->musictitle(), QImage());
    // The restored song is announced on the restoring thread; the lookups are the main thread's.
    std::weak_ptr<DriveByWire> weak = weak_from_this();
    // The task reads the queue's song when it runs, so a song chosen in the meantime is the one
    // looked up.
    platform::performOnMain(
        [weak] {
            if (const auto self = weak.lock())
                self->requestCover();
        },
        false);
}

void DriveByWire::requestCover()
{
    const auto lookup = NowPlayingCoverLookup::installed();
    if (!lookup)
        return;
    lookup->CancelGetSongImage(m_songImageThread);
    // Forgetting the request makes a late answer to it fail the comparison in
    // SongImageLogicThread(), even when no new lookup follows because the queue has no song.
    m_songImageThread.reset();
    const SongInfoPtr song = currentQueueSong();
    if (!song)
        return;
    std::weak_ptr<DriveByWire> weak = weak_from_this();
    // The previous cover does not stay while the new one comes from the network.
    const QString title = song->musictitle();
    // An answer counts once this assignment is done; one delivered from inside GetSongImage()
    // would meet the reset member and be dropped.
    m_songImageThread = lookup->GetSongImage(
        song,
        [weak](const NowPlayingCoverLookup::Request& request, const QString& image, int error) {
            if (const auto self = weak.lock())
                self->SongImageLogicThread(request, image, error);
        },
        [weak, title](const NowPlayingCoverLookup::Request& request) {
            const auto self = weak.lock();
            // A replaced request must not wipe the cover of the newer song.
            if (self && request == self->m_songImageThread)
                self->SetPlayViewTitle(title, QImage());
        });
}

void DriveByWire::SongImageLogicThread(const NowPlayingCoverLookup::Request& request, const QString& image, int error)
{
    // The null check is needed because m_songImageThread is null while no lookup is pending, and
    // two null requests would compare equal.
    if (!request || request != m_songImageThread || error != 0)
        return;
    std::weak_ptr<DriveByWire> weak = weak_from_this();
    const QString path = fileengine::pathFromImagePath(image);
    PictureDecodeQueue::decodeFile(path, QSize(kCoverSide, kCoverSide), [weak, request, path](const QImage& cover) {
        const auto self = weak.lock();
        // A newer song's lookup started meanwhile: its own answer brings its cover.
        if (!self || request != self->m_songImageThread)
            return;
        if (cover.isNull()) {
            qCWarning(lcPlayback, "the cover %s could not be read", qPrintable(path));
            return;
        }
        if (const SongInfoPtr song = currentQueueSong())
            self->SetPlayViewTitle(song->musictitle(), cover);
    });
}

// Builds a fresh map at each call, so a call without a picture takes away a cover published
// before. The title comes from the caller and the other details from the song the engine holds;
// without such a song they are left out.
void DriveByWire::SetPlayViewTitle(const QString& title, const QImage& image)
{
    // Null is not the same as empty here: a song with an empty title is still published.
    if (title.isNull())
        return;
    QVariantMap info;
    info.insert(QLatin1String(RemoteControlCenter::kTitle), title);
    PlayEngine* engine = PlayEngine::instance();
    if (const SongInfoPtr held = engine ? engine->curPlaySongInfo() : nullptr) {
        // A fraction is cut, not rounded: 215.8 would be published as 215.
        info.insert(QLatin1String(RemoteControlCenter::kDuration), int(held->duration()));
        info.insert(QLatin1String(RemoteControlCenter::kArtist), held->singerName());
        info.insert(QLatin1String(RemoteControlCenter::kTrackId), trackIdOf(*held));
    }
    if (!image.isNull())
        info.insert(QLatin1String(RemoteControlCenter::kArtwork), image);
    RemoteControlCenter::defaultCenter()->setNowPlayingInfo(info);
}
