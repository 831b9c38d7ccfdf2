/*
 * Carries out the play controls by combining the current queue, which chooses a song, with the
 * engine, which plays it. Next and previous take the same path: bring the random order up to date,
 * ask the queue, look up the chosen song's index, remember a normal queue, then move the index and
 * hand over the song in playAt. Play/pause leaves the queue's index alone and works from the
 * engine's own song. The radio source is shared by the whole process and has its own lock.
 */
#include "playback/PlayMgr.h"

#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/CasualSongListArray.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RandomPlayQueue.h"
#include "playback/RemmenbPlayListTool.h"
#include "playback/StationAsks.h"

#include <QMutex>

namespace {

// Guards g_radioSource and stays held while playAt calls it, so the source must not call
// setCurrentRadioIdSource: the mutex is not recursive and the thread would wait for itself.
QMutex g_radioSourceLock;
std::function<int()> g_radioSource;

} // namespace

std::shared_ptr<PlayMgr> PlayMgr::shareInstance() { return platform::Singleton<PlayMgr>::shared(); }

void PlayMgr::reset() { platform::Singleton<PlayMgr>::reset(); }

void PlayMgr::setCurrentRadioIdSource(std::function<int()> source)
{
    QMutexLocker lock(&g_radioSourceLock);
    g_radioSource = std::move(source);
}

void PlayMgr::keepRandomOrder(const PlayQueueBase& queue)
{
    const auto order = RandomPlayQueue::randomPlayQueue();
    // Only the counts are compared: an order of 5 songs is rebuilt for a queue of 6, while one of
    // 6 or more is kept as it is.
    if (order->songCount() < queue.songCount())
        order->initRandomPlayQueue(queue.songs());
}

SongInfoPtr PlayMgr::currentSong(const PlayQueueBase& queue, PlayEngine& engine)
{
    const SongInfoPtr held = engine.curPlaySongInfo();
    if (queue.queueType() != PlayQueueBase::TypeRadio)
        return held;
    // For a radio queue the engine's song is exchanged for the queue's own entry with the same
    // hash, so nextSong starts from an object that belongs to the queue.
    return held ? queue.songInfoForIndex(queue.songInfoIndexForHash(held->strFileHash())) : nullptr;
}

void PlayMgr::rememberNormalQueue(const PlayQueueBase& queue, qint32 index, const SongInfoPtr& song)
{
    if (song && queue.queueType() == PlayQueueBase::TypeNormal && queue.songCount() > 0)
        RemmenbPlayListTool::getRemmenbPlayListToolStance()->remmenbPlayListSong(index, song, queue.songs());
}

void PlayMgr::playAt(PlayQueueBase& queue, qint32 index, const SongInfoPtr& song, PlayEngine& engine)
{
    // The index moves before the engine is asked to play, so whoever reads the queue during
    // prePlay already finds the new song's place. The song must not be null, since it is
    // dereferenced below; both callers return first when the index is negative.
    queue.setCurPlayIndex(index);
    if (queue.queueType() == PlayQueueBase::TypeRadio) {
        QMutexLocker lock(&g_radioSourceLock);
        if (g_radioSource) {
            const auto station =
                CasualSongListArray::casualSongListArray()->songListForName(QString::number(g_radioSource()));
            if (station)
                station->setCurPlayIndex(index);
        }
    }
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    engine.prePlay(song, song->isOnline());
}

void PlayMgr::playNextMusic(bool isManual)
{
    PlayEngine* engine = PlayEngine::instance();
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    if (!engine)
        return;
    if (!queue || queue->songCount() < 1) {
        engine->stopAudio();
        platform::NotificationCenter::postToDefaultCenter("show_music_title");
        return;
    }
    keepRandomOrder(*queue);
    const SongInfoPtr next = queue->nextSong(engine->playMode(), currentSong(*queue, *engine), isManual);
    const qint32 k = queue->songInfoIndexForSongInfo(next);

    // The reply to a request for more songs starts the first of them on another thread; it waits
    // until the song chosen here was asked for, or a quick one would start first and lose its place.
    const StationAsks::Scope asking;
    if (queue->queueType() == PlayQueueBase::TypeRadio) {
        const qint32 count = queue->songCount();
        // With nothing left to play, more songs are asked for once per queue length: at 10 songs
        // the first call stores 10 and posts, and further calls at 10 post nothing until the queue
        // has grown or the stored count is set lower.
        if (!next && m_casualListenLastRequestCount < count) {
            m_casualListenLastRequestCount = count;
            platform::NotificationCenter::postToDefaultCenter("CASUAL_SONG_REQUEST");
        } else if (next && k >= count - 2) {
            // Asks ahead while songs remain: in a station of 10, choosing index 8 or 9 posts the
            // request. This one is not recorded in the count.
            platform::NotificationCenter::postToDefaultCenter("CASUAL_SONG_REQUEST");
        }
    } else {
        rememberNormalQueue(*queue, k, next);
        if (!next) {
            engine->stopAudio();
            platform::NotificationCenter::postToDefaultCenter("show_music_title");
            return;
        }
    }
    // A station without a next song ends here with the engine left as it is, unlike the other
    // queues, which stop it above.
    if (k < 0)
        return;
    playAt(*queue, k, next, *engine);
}

void PlayMgr::playPreMusic(bool)
{
    PlayEngine* engine = PlayEngine::instance();
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    // A radio queue has no way back, so the request is dropped before anything changes.
    if (!engine || (queue && queue->queueType() == PlayQueueBase::TypeRadio))
        return;
    if (!queue || queue->songCount() < 1) {
        platform::NotificationCenter::postToDefaultCenter("show_music_title");
        return;
    }
    keepRandomOrder(*queue);
    const SongInfoPtr previous = queue->previousSong(engine->playMode(), currentSong(*queue, *engine));
    const qint32 k = queue->songInfoIndexForSongInfo(previous);
    rememberNormalQueue(*queue, k, previous);
    if (k < 0)
        return;
    playAt(*queue, k, previous, *engine);
}

void PlayMgr::PlayOrPause()
{
    PlayEngine* engine = PlayEngine::instance();
    if (!engine)
        return;
    if (engine->isPlaying())
        engine->pauseAudio();
    else
        playCurrMusic();
}

void PlayMgr::playCurrMusic()
{
    PlayEngine* engine = PlayEngine::instance();
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    if (!engine || !queue || queue->songCount() < 1)
        return;
    // For a cloud list, nothing starts until the engine has a music address.
    if (g_playListType == PlayListCloud && engine->curPlayMusicURL().isNull())
        return;
    const SongInfoPtr held = engine->curPlaySongInfo();
    // The order of the cases matters: an online song with the engine in state 0 is prepared
    // afresh, and the first-play flag is then neither read nor cleared. Otherwise exchange reads
    // and clears the flag in one step, so of two threads only one passes the held song; later
    // calls pass null.
    if (held && held->isOnline() && engine->state() == 0)
        engine->prePlay(held, true);
    else if (g_isFirstPlayLocalMusic.exchange(false))
        engine->prePlay(held, engine->IsPlayOnline());
    else
        engine->prePlay(nullptr, engine->IsPlayOnline());
}
