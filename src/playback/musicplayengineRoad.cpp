// The play road: prePlay on the caller's thread, then three steps on one parked thread, each
// ending without effect once a newer song has been asked for. The steps follow each other on
// that thread: a hand-over to a new thread for each would cost a wake-up apiece before the
// first sound, which on a busy machine is the larger part of a warm request.
#include "playback/musicplayengine.h"

#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "playback/BackPlayRegisView.h"
#include "playback/EngineStatistics.h"
#include "playback/PlayEndRecorder.h"
#include "playback/PlayManager.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlaybackLog.h"
#include "playback/PreCache.h"
#include "playback/RecentPlayList.h"
#include "playback/UserHandle.h"
#include "settings/MXConfigure.h"
#include "settings/OfflineMgr.h"

#include <QUrl>

namespace {
constexpr int kOutsideServiceRegion = 2;
} // namespace

void musicplayengine::prePlay(const SongInfoPtr& song, bool bIsPlayOnline)
{
    // A first song that no list readied: FFmpeg loads beside the song's lookup and request.
    prepareForFirstSong();
    if (song) {
        if (song != curPlaySongInfo())
            song->setHadSendPlayLog(false);
        PlayEndRecorder::songRequested(); // the record of the song being left, then the new clock
        {
            std::lock_guard<std::mutex> l(m_nextSongPlayedLock);
            m_isNextSongPlayed = true;
        }
        if (song->isPrioritySong())
            song->setIsPrioritySong(false);
    }
    if (bIsPlayOnline && MXConfigure::ShareConfigure()->chinaUserFlag() == kOutsideServiceRegion)
        return;
    setSongNameToPlay(song ? song->fileName() : QString());
    SongInfoPtr chosen = song;
    if (song) {
        if (SongInfoPtr local = MXCommonTools::localSongInfoForSong(song.get()))
            chosen = local;
        UserHandle::userHandle()->resetAllPauseStatus();
    }
    spawn([this, chosen, bIsPlayOnline] { playStep(chosen, bIsPlayOnline); });
}

void musicplayengine::play(const SongInfoPtr& song, bool bIsPlayOnline)
{
    spawn([this, song, bIsPlayOnline] { playStep(song, bIsPlayOnline); });
}

void musicplayengine::playStep(SongInfoPtr song, bool)
{
    if (song) {
        std::lock_guard<std::mutex> road(m_roadLock);
        if (!isSongToPlay(song->fileName()))
            return;
        setCurPlayMusciURL(QString());
        if (song->isOnline())
            pauseOnlineAudio();
        justStopAudio();
        m_isPlayed = true;
        if (!isSongToPlay(song->fileName()))
            return;
        setCurPlaySongInfo(song);
        {
            // What the last song's broken stream left to tell is told by then.
            std::lock_guard<std::recursive_mutex> l(m_lock);
            m_brokenOffMessage.clear();
        }
        m_playerMgr->changeStateNotify(PlayStateSongChosen);
    }
    playSongThreadProc(song);
}

void musicplayengine::playSongThreadProc(SongInfoPtr song)
{
    if (song && !isSongToPlay(song->fileName()))
        return;
    SongInfoPtr chosen = song;
    if (song && song->isOnline()) {
        // Asked again, although prePlay asked already: a copy that was kept or downloaded since
        // (while the song before was stopped) plays from the disk rather than over the network.
        if (SongInfoPtr local = MXCommonTools::localSongInfoForSong(song.get()))
            chosen = local;
        else
            song->changeSongURLForListen(); // may wait for the song tracker
    }
    if (song && !isSongToPlay(song->fileName()))
        return;
    PlayParam param;
    param.bPlayOnline = chosen ? chosen->isOnline() : IsPlayOnline();
    param.songInfo = chosen;
    playInMainThread(param);
}

void musicplayengine::playInMainThread(PlayParam param)
{
    const SongInfoPtr& song = param.songInfo;
    // Read on the main thread, where the audio session control that installed it goes away.
    platform::performOnMain(
        [this] {
            activeAudioSessionOnUI();
            PreCache::instance()->closePreCacheStream();
        },
        true);
    if (song)
        UserHandle::userHandle()->setPausePlayByUser(false);
    m_bNeedProgress = true;
    if (!param.bPlayOnline) {
        std::function<void(const SongInfoPtr&)> local;
        {
            std::lock_guard<std::mutex> l(m_fieldsMutex);
            local = m_localPlayHandler;
        }
        if (local)
            local(song);
        else if (song)
            failWithoutLocalPlayer(song);
        if (song && !isSongToPlay(song->fileName()))
            return;
        // Also after a song that did not open: the next one's start is fetched while its turn comes.
        if (song)
            platform::performOnMain([song] { PreCache::instance()->preCacheSong(song); }, false);
        BackPlayRegisView::initBackPlay();
        return;
    }
    std::lock_guard<std::mutex> road(m_roadLock);
    if (song && !isSongToPlay(song->fileName()))
        return;
    m_playerMgr->stopWithoutNotify();
    setPlayOnline(true);
    if (!song) {
        playAudio(); // takes the remote controls back itself
        return;
    }
    // A request that went its way takes the remote controls back for the song it started.
    if (playOnlineSong(song))
        BackPlayRegisView::initBackPlay();
}

// A song to play from a file while no local player is installed (the engine was made again
// after the one the player was installed on) cannot be opened: it says so, as a file that does
// not open does, and the next song follows, instead of the request ending without a word.
void musicplayengine::failWithoutLocalPlayer(const SongInfoPtr& song)
{
    if (!isSongToPlay(song->fileName()))
        return;
    qCWarning(lcPlayback, "no local player to play %s", qPrintable(song->songURL()));
    m_playerMgr->changeStateNotify(PlayStateOpenFailed);
    if (playMode() != kRepeatOne)
        threadToPlayNext();
}

bool musicplayengine::playOnlineSong(const SongInfoPtr& song)
{
    const QString name = song->fileName();
    const QString url = MXCommonTools::realFileURL(song.get());
    if (!isSongToPlay(name))
        return false;
    setPlayerBufSize(kReadPiece);
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_lastErrorCode = AS_NO_ERROR;
    }
    m_playerMgr->changeStateNotify(PlayStateSongStarts);
    stopCurPlay();
    const bool http = url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("HTTP://"));
    if (url.isEmpty() || !QUrl(url).isValid() || !http) {
        m_playerMgr->changeStateNotify(PlayStateNoURL);
        if (playMode() != kRepeatOne)
            threadToPlayNext();
        return false;
    }
    if (!isSongToPlay(name))
        return false;
    setStreamURL(url);
    int received = 0;
    if (!handOverPreCache(song, received))
        return false;
    if (!isSongToPlay(name))
        return false;
    setCurPlayMusciURL(url);
    setCurPlaySongInfo(song);
    setCurReceiveLength(received);
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_seekTime = 0;
    }
    m_bFirstPlayingNotify = true;
    m_musicDuration = song->duration();
    // Started from here: the stream's start takes the engine lock and starts the network thread,
    // nothing of the main thread's, and a hop there and back would put the first sound behind
    // whatever the main thread is busy with.
    startPlayOnline();
    startProgressThread();
    if (!isSongToPlay(name))
        return false;
    platform::performOnMain([this] { notifyTitleChange(); }, true);
    EngineStatistics::onlineSongStarted(url);
    addOnlineRecentPlayItem(song);
    return true;
}

SongInfoPtr musicplayengine::onlineQueueRecord(const SongInfoPtr& song) const
{
    const PlayQueuePtr queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    if (!queue)
        return nullptr;
    SongInfoPtr entry = queue->songInfoForURL(curPlayMusicURL());
    if (!entry)
        entry = queue->songInfoForIndex(queue->songInfoIndexForHash(song->strFileHash()));
    if (!entry)
        return nullptr;
    entry->setSongType(2);
    entry->setStoreType(1);
    return entry;
}

// The queue's own record is entered, so that the list shows what the queue shows.
void musicplayengine::addOnlineRecentPlayItem(const SongInfoPtr& song)
{
    if (const SongInfoPtr entry = onlineQueueRecord(song))
        RecentPlayList::recentPlayList()->addRecentPlayItem(entry, 2);
}

// Recently played takes two entries without an address, or with two different online ones, for
// two songs: the address the list already holds for the song comes first (a replay streams
// nothing, so any address of the song will do), and a copy of the queue's record takes it, the
// record keeping what its next online play renews.
void musicplayengine::addCachedRecentPlayItem(const SongInfoPtr& song)
{
    const SongInfoPtr record = onlineQueueRecord(song);
    if (!record)
        return;
    const auto recent = RecentPlayList::recentPlayList();
    const SongInfoPtr entry = MXCommonTools::cloneSongInfo(record.get());
    if (const QString known = recent->onlineAddressForHash(entry->strFileHash()); !known.isNull())
        entry->setSongURL(known);
    if (RecentPlayList::isHttp(entry->songURL()) || OfflineMgr::shareOfflineMgr()->isOffline()) {
        recent->addRecentPlayItem(entry, 2);
        return;
    }
    spawn([entry, recent] {
        entry->changeSongURLForListen();
        if (!RecentPlayList::isHttp(entry->songURL()))
            qCWarning(lcPlayback, "no online address for %s: recently played without one", qPrintable(entry->fileName()));
        recent->addRecentPlayItem(entry, 2);
    });
}

// When the song's start was pre-cached, the stream begins with those bytes and asks only for
// the rest. False when the parser cannot be opened for them (the stream has failed).
bool musicplayengine::handOverPreCache(const SongInfoPtr& song, int& received)
{
    const auto cache = PreCache::instance();
    const SongInfoPtr pre = cache->preCacheSongInfo();
    const int total = cache->preListenBufferLength();
    if (!pre || pre->strFileHash().isEmpty() || pre->strFileHash() != song->strFileHash() || song->urlFileType() == 0
        || pre->urlFileType() != song->urlFileType() || total <= 0)
        return true;
    const QByteArray held = cache->preListenBytes();
    if (held.isEmpty())
        return true;
    bool parserFailed = false;
    bool taken;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        {
            std::lock_guard<std::mutex> f(m_fileBufferMutex);
            m_listenBuffer.resetWithCapacity(total);
            taken = m_listenBuffer.appendData(held.constData(), int(held.size()));
        }
        if (taken) {
            m_fileLength = total;
            m_announcedLength = total;
            m_seekByteOffset = int(held.size());
            m_resumeFrom = int(held.size()); // the request asks for the rest only
            received = int(held.size());
            if (!m_audioFileStream)
                parserFailed = !openParser();
        }
    }
    // Failed after the engine lock is left: the failure is posted as a play state.
    if (!taken) {
        qCWarning(lcPlayback, "the %lld pre-cached bytes could not be held (no room on the disk)", qint64(held.size()));
        failWithErrorCode(AS_AUDIO_STREAMER_FAILED);
        return false;
    }
    if (parserFailed) {
        failWithErrorCode(AS_FILE_STREAM_OPEN_FAILED);
        return false;
    }
    return true;
}

void musicplayengine::startPlayOnline() { start(); }

void musicplayengine::notifyTitleChange() { m_playerMgr->notifySpecialPlayInfo(PlayInfoTitleChanged); }

void musicplayengine::replayOnline()
{
    platform::performOnMain([this] {
        if (!isCurrent(this))
            return; // the engine went away meanwhile
        stopCurPlay();
        start();
    });
}

void musicplayengine::setStreamURL(const QString& url)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_url = url;
}
