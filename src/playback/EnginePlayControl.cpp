/*
 * Forwards the PlayEngine interface to the one musicplayengine and ties the engine to the download
 * timer. install() hands the engine to local playback, makes a static control the PlayEngine of
 * the process and subscribes to the play states. After that a chosen song has its request time
 * noted, and the start of an online song sets the timer going. The timer's source reads the byte
 * counts from the engine and passes news of arrived bytes to the play manager.
 */
#include "playback/EnginePlayControl.h"

#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "playback/DownloadProgress.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayManager.h"
#include "playback/musicplayengine.h"

namespace {

// Fetched at each use, so a call goes to the instance CreateSingleton() gives at that moment.
std::shared_ptr<musicplayengine> engine() { return musicplayengine::CreateSingleton(); }

// Its address is the key under which the observer is added and removed; the value is not read.
const int g_followOwner = 0;

// The download timer measures each song from its request and runs from its online start.
void followDownloads()
{
    DownloadProgress::instance()->setSource(
        [] {
            return DownloadProgress::Received{engine()->curReceiveLength(), engine()->fileLength()};
        },
        [] { engine()->playManager()->notifySpecialPlayInfo(PlayInfoBytesArrived); });
    const auto center = platform::NotificationCenter::defaultCenter();
    // Removing first keeps a repeated install() from leaving two observers, which would handle
    // each state twice.
    center->removeObserver(&g_followOwner);
    center->addObserver(QStringLiteral("PALY_STATE"), &g_followOwner, [](const QString&, const QVariantMap& info) {
        const int state = info.value(QStringLiteral("CurState")).toInt();
        // The request time is noted for local songs too; whether the song is online is asked at
        // its start, so a local one leaves the timer alone.
        if (state == PlayStateSongChosen)
            DownloadProgress::instance()->songRequested(platform::Clock::shared()->nowSeconds());
        else if (state == PlayStateSongStarts && engine()->IsPlayOnline())
            DownloadProgress::instance()->startCacheProgressTimer();
    });
}

} // namespace

void EnginePlayControl::install()
{
    // A function static outlives the call, so the pointer given to setInstance() stays valid
    // without an owner.
    static EnginePlayControl control;
    // LocalPlayback gets a bare pointer, and the shared pointer made here is gone after this line;
    // the singleton has to keep the engine alive.
    LocalPlayback::install(engine().get());
    PlayEngine::setInstance(&control);
    followDownloads();
}

void EnginePlayControl::uninstall()
{
    PlayEngine::setInstance(nullptr);
    // The observer goes before the reset, or a later play state would call on DownloadProgress
    // again.
    platform::NotificationCenter::defaultCenter()->removeObserver(&g_followOwner);
    DownloadProgress::reset();
}

int EnginePlayControl::playMode() const { return engine()->playMode(); }
SongInfoPtr EnginePlayControl::curPlaySongInfo() const { return engine()->curPlaySongInfo(); }
void EnginePlayControl::setCurPlaySongInfo(const SongInfoPtr& song) { engine()->setCurPlaySongInfo(song); }
QString EnginePlayControl::curPlayMusicURL() const { return engine()->curPlayMusicURL(); }
void EnginePlayControl::setCurPlayMusciURL(const QString& url) { engine()->setCurPlayMusciURL(url); }
int EnginePlayControl::state() const { return engine()->state(); }
bool EnginePlayControl::IsPlayOnline() const { return engine()->IsPlayOnline(); }
void EnginePlayControl::stopAudio() { engine()->stopAudio(); }
void EnginePlayControl::prePlay(const SongInfoPtr& song, bool online) { engine()->prePlay(song, online); }
void EnginePlayControl::openPlaySong() { engine()->openPlaySong(); }
void EnginePlayControl::prepareForFirstSong() { engine()->prepareForFirstSong(); }
void EnginePlayControl::setIsPlayed(bool played) { engine()->setIsPlayed(played); }
void EnginePlayControl::setSongNameToPlay(const QString& name) { engine()->setSongNameToPlay(name); }
void EnginePlayControl::setCurSongTitle(const QString& title) { engine()->setCurSongTitle(title); }
void EnginePlayControl::setPlayOnline(bool online) { engine()->setPlayOnline(online); }
void EnginePlayControl::setCasualListName(const QString& name) { engine()->setCasualListName(name); }
void EnginePlayControl::setMusicDuration(double seconds) { engine()->setMusicDuration(seconds); }
// The notification goes out through the engine's play manager, not through the engine itself.
void EnginePlayControl::changeStateNotify(int state) { engine()->playManager()->changeStateNotify(state); }

QString EnginePlayControl::cacheMusicPathName(const QString& storedPath) const
{
    return MXCommonTools::cacheMusicPathName(storedPath);
}

// A local song plays through the local branch's player, which the engine's play manager drives.
bool EnginePlayControl::isPlaying() const { return engine()->isPlaying(); }
void EnginePlayControl::pauseAudio() { engine()->pauseAudio(); }
void EnginePlayControl::playOrPauseAudio() { engine()->playOrPauseAudio(); }

void EnginePlayControl::stopLocalAudio()
{
    LocalPlayback::shared()->stop(); // also while an online song is marked as playing
    engine()->stopLocalAudio();
}

double EnginePlayControl::currentTime() const { return engine()->audioCurrentTime(); }

bool EnginePlayControl::canSeek() const { return engine()->canSeek(); }

// The remote control tells its own listeners where the song went.
void EnginePlayControl::seekTo(double seconds) { engine()->setAudioCurTime(seconds, false); }
