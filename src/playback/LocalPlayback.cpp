#include "playback/LocalPlayback.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/ManageAllMusic.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"
#include "platform/Singleton.h"
#include "playback/DownloadProgress.h"
#include "playback/ListenCache.h"
#include "playback/LocalAudioPlayer.h"
#include "playback/PlayFailedCacheItems.h"
#include "playback/PlayFailedIpodItems.h"
#include "playback/PlayFlags.h"
#include "playback/PlayManager.h"
#include "playback/RecentPlayList.h"
#include "playback/musicplayengine.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

std::mutex g_hooksLock;
std::function<quint64()> g_freeMemory;

quint64 freeMemory()
{
    std::lock_guard lock(g_hooksLock);
    return g_freeMemory ? g_freeMemory() : MXCommonTools::freeMemory();
}

void postState(const void* object, int cur, int pre)
{
    QVariantMap info{{QStringLiteral("CurState"), cur},
                     {QStringLiteral("PreState"), pre},
                     {QStringLiteral("object"), QVariant::fromValue(const_cast<void*>(object))}};
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PALY_STATE"), info);
}

} // namespace

std::shared_ptr<LocalPlayback> LocalPlayback::instance() { return platform::Singleton<LocalPlayback>::shared(); }

// When the main thread lets go of the instance last (at the application's end), the player's
// thread ends on it. That thread may be waiting for a call on the main thread meanwhile (the
// run's first sound output asks it for the device): such calls are dropped until it has ended,
// or the two would wait for each other for ever. Whether this is the last hold is not asked
// first: another holder may let go between the asking and the letting go.
void LocalPlayback::reset()
{
    std::shared_ptr<LocalPlayback> held = platform::Singleton<LocalPlayback>::current();
    platform::Singleton<LocalPlayback>::reset();
    if (platform::isMainThread())
        platform::whileMainThreadClosed([&held] { held.reset(); });
}

void LocalPlayback::install(musicplayengine* engine)
{
    engine->setLocalPlayHandler([engine](const SongInfoPtr& song) { shared()->ipodPlay(*engine, song); });
    engine->playManager()->setLocalPlayer(
        {[] { return shared()->resume(); }, [] { shared()->pause(); }, [] { shared()->stop(); },
         [] { return shared()->isPlaying(); }, [] { return shared()->currentTime(); },
         [](double seconds) { return shared()->seek(seconds); }, [] { return shared()->canSeek(); },
         [](float volume) { shared()->setVolume(volume); }, [] { return shared()->hasPlayer(); }});
}

void LocalPlayback::setFreeMemorySource(std::function<quint64()> source)
{
    std::lock_guard lock(g_hooksLock);
    g_freeMemory = std::move(source);
}

int LocalPlayback::musicFromFormat(const QString& url)
{
    if (url.startsWith(QLatin1String("ipod-library:")))
        return KindDeviceLibrary;
    if (url.startsWith(QLatin1String("file://localhost/private/var")))
        return KindFileURL;
    if (url.startsWith(QLatin1String("http://")))
        return KindOnline;
    return KindFile;
}

QString LocalPlayback::localFilePath(const QString& stored)
{
    QString last;
    for (const QString& path :
         {MXCommonTools::perVersionLocalSongPath(stored), MXCommonTools::realLocalSongPath(stored),
          MXCommonTools::shareMusicPathName(stored), MXCommonTools::offlineMusicPathName(stored),
          MXCommonTools::cacheMusicPathName(stored)}) {
        last = path;
        if (!path.isEmpty() && fileengine::isFileExistByFullPath(path))
            return path;
    }
    return last;
}

void LocalPlayback::ipodPlay(musicplayengine& engine, const SongInfoPtr& song)
{
    if (engine.IsPlayOnline())
        engine.stopCurPlay();
    if (song && !engine.isSongToPlay(song->fileName()))
        return;
    engine.setPlayOnline(false);
    if (engine.playManager()->curPlayState() != PlayStatePaused)
        engine.playManager()->changeStateNotify(PlayStateSongStarts);
    if (!song) {
        engine.playManager()->play(); // plays the loaded player on
        return;
    }
    platform::performOnMain([] { DownloadProgress::instance()->stopCacheProgressTimerWhenPlayLocal(); }, true);
    engine.setCurPlayMusciURL(song->songURL());
    engine.setCurPlaySongInfo(song);
    engine.setRandomPlay(engine.playMode() == 1);
    playMusic(engine, song, song->duration());
    if (g_playListType != PlayListRecentOrFavor && g_playListType != PlayListCloud)
        g_playListType = PlayListLocal;
}

void LocalPlayback::playMusic(musicplayengine& engine, const SongInfoPtr& song, double duration)
{
    if (!engine.isSongToPlay(song->fileName()))
        return;
    switch (musicFromFormat(song->songURL())) {
    case KindFileURL: {
        const QString url = song->songURL();
        const QString file = QUrl(url).toLocalFile();
        // The file player reads the file as it plays: a second try from the file's bytes in
        // memory would read the same bytes through the same reader.
        auto player = LocalAudioPlayer::fromFile(file);
        if (!player)
            return failToOpen(engine, url);
        return start(engine, std::move(player), song, file, duration, 1);
    }
    case KindFile: return playFile(engine, song, duration);
    case KindDeviceLibrary: return playDeviceItem(engine, song, duration);
    default: return;
    }
}

void LocalPlayback::playFile(musicplayengine& engine, const SongInfoPtr& song, double duration)
{
    const QString url = song->songURL();
    const QString path = localFilePath(url);
    if (path.isEmpty())
        return failToOpen(engine, url);
    // The file player reads the file as it plays, so no song is held whole in memory and the
    // second try from the file's bytes would read the same bytes again; a large file that does
    // not open still gives the state of one too large for free memory when memory is short.
    auto player = LocalAudioPlayer::fromFile(path);
    if (!player) {
        const quint64 size = song->fileSize();
        if (size > kLargeFile && freeMemory() < size + kMemoryReserve) {
            engine.playManager()->changeStateNotify(PlayStateNoMemory);
            if (engine.playMode() != musicplayengine::kRepeatOne)
                engine.threadToPlayNext();
            return;
        }
    }
    if (!engine.isSongToPlay(song->fileName()))
        return;
    if (!player && ListenCache::dropCachedFile(path))
        return fetchAgain(engine, song);
    if (!player)
        return failToOpen(engine, url);
    start(engine, std::move(player), song, path, duration, 1);
}

// A song kept while listening that no longer plays is asked for online again, as at its first play.
void LocalPlayback::fetchAgain(musicplayengine& engine, const SongInfoPtr& song)
{
    const SongInfoPtr online = MXCommonTools::cloneSongInfo(song.get());
    online->setSongURL(QString());
    online->setStoreType(1);
    engine.prePlay(online, true);
}

void LocalPlayback::playDeviceItem(musicplayengine& engine, const SongInfoPtr& song, double duration)
{
    const QString url = song->songURL();
    const QString file = DeviceMusicLibrary::defaultMediaLibrary()->fileForAssetURL(url);
    if (file.isNull()) {
        PlayFailedIpodItems::playFailedIpodItems()->addFailedItem(url);
        engine.playManager()->changeStateNotify(PlayStateItemMissing);
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_music_synch_for_playView"));
        return;
    }
    if (!engine.isSongToPlay(song->fileName()))
        return;
    if (auto player = LocalAudioPlayer::fromFile(file))
        start(engine, std::move(player), song, file, duration, 0);
}

void LocalPlayback::failToOpen(musicplayengine& engine, const QString& url)
{
    PlayFailedCacheItems::playFailedCacheItems()->addFailedItem(url);
    engine.playManager()->changeStateNotify(PlayStateOpenFailed);
    if (engine.playMode() != musicplayengine::kRepeatOne)
        engine.threadToPlayNext();
}

namespace {

// Where the end of a song meets its start: a song that ends (on its player's thread) before its
// start has entered it in recently played is announced over once the entry is in, so that the
// next song, which the end starts, never enters the list before it.
class EndAfterStart {
public:
    // On the player's thread; false when the start announces the end itself.
    bool mayAnnounceEnd()
    {
        std::lock_guard lock(m_mutex);
        m_ended = !m_started;
        return m_started;
    }
    // On the starting thread, once the song is entered; true when the song ended meanwhile.
    bool started()
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
        return m_ended;
    }

private:
    std::mutex m_mutex;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace

void LocalPlayback::start(musicplayengine& engine, std::unique_ptr<LocalAudioPlayer> player, const SongInfoPtr& song,
                          const QString& file, double duration, int songType)
{
    std::shared_ptr<LocalAudioPlayer> shared(std::move(player));
    musicplayengine* owner = &engine;
    const auto end = std::make_shared<EndAfterStart>();
    shared->setOnFinished([owner, end] {
        if (end->mayAnnounceEnd())
            localPlayEndProc(owner);
    });
    std::shared_ptr<LocalAudioPlayer> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_player, shared);
    }
    if (old)
        old->stop();
    engine.setMusicDuration(duration);
    if (song->duration() <= 0) {
        // The record learns its length from the file.
        engine.setMusicDuration(shared->duration());
        song->setDuration(shared->duration());
        if (const SongInfoPtr cur = engine.curPlaySongInfo())
            cur->setDuration(shared->duration());
    }
    shared->play();
    engine.playAudio(); // announces the start and keeps the progress posts coming
    addRecentPlayItem(engine, song, file, songType);
    if (end->started())
        localPlayEndProc(owner);
}

void LocalPlayback::addRecentPlayItem(musicplayengine& engine, const SongInfoPtr& song, const QString& file,
                                      int songType)
{
    // A cache file has no record of the library: without this a song replayed from it would
    // never come back to the list once deleted or fallen off, nor move up.
    if (ListenCache::isCachedFile(file))
        engine.addCachedRecentPlayItem(song);
    else
        addLocalRecentPlayItem(song->songURL(), song, songType);
}

void LocalPlayback::localPlayEndProc(musicplayengine* engine)
{
    if (g_isplaymv)
        return;
    postState(engine, PlayStateLocalEnded, PlayStatePlaying);
    postState(engine, PlayStateSongOver, PlayStateLocalEnded);
}

bool LocalPlayback::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_player && m_player->isPlaying();
}

void LocalPlayback::pause()
{
    std::lock_guard lock(m_mutex);
    if (m_player)
        m_player->pause();
}

bool LocalPlayback::resume()
{
    std::lock_guard lock(m_mutex);
    return !m_player || m_player->play();
}

void LocalPlayback::stop()
{
    std::lock_guard lock(m_mutex);
    if (m_player)
        m_player->stop();
}

double LocalPlayback::duration() const
{
    std::lock_guard lock(m_mutex);
    return m_player ? m_player->duration() : 0;
}

bool LocalPlayback::canSeek() const
{
    std::lock_guard lock(m_mutex);
    return m_player && m_player->canSeek();
}

bool LocalPlayback::hasPlayer() const
{
    std::lock_guard lock(m_mutex);
    return m_player != nullptr;
}

void LocalPlayback::setVolume(float volume)
{
    std::lock_guard lock(m_mutex);
    if (m_player)
        m_player->setVolume(volume);
}

void LocalPlayback::releasePlayer()
{
    std::shared_ptr<LocalAudioPlayer> player;
    {
        std::lock_guard lock(m_mutex);
        player.swap(m_player);
    }
    // Stopped outside the lock: the player's thread may be reporting its end meanwhile.
    if (player)
        player->stop();
}

bool LocalPlayback::seek(double seconds)
{
    std::lock_guard lock(m_mutex);
    return m_player && m_player->seek(seconds);
}

double LocalPlayback::currentTime() const
{
    std::lock_guard lock(m_mutex);
    return m_player ? m_player->currentTime() : 0;
}

MusicInfoPtr LocalPlayback::musicInLocalPlayList(const QString& path, const SongInfoPtr& current)
{
    if (path.isNull())
        return nullptr;
    {
        const auto lists = AppSongLists::instance();
        QMutexLocker lock(&lists->downloadListLock());
        if (const MusicInfoPtr m = lists->musicList().value(path))
            return m;
        if (const MusicInfoPtr m = lists->downloadMusicList().value(path))
            return m;
    }
    if (MusicInfoPtr m = ManageAllMusic::createMusicInfoByPath(path))
        return m;
    return current ? ManageAllMusic::createLocalMusicByHash(current->strFileHash()) : nullptr;
}

void LocalPlayback::addLocalRecentPlayItem(const QString& path, const SongInfoPtr& current, int songType)
{
    const MusicInfoPtr local = musicInLocalPlayList(path, current);
    if (!local)
        return;
    auto entry = std::make_shared<SongInfo>();
    entry->setFileName(local->songName());
    entry->setMusictitle(local->musictitle());
    entry->setDuration(local->duration());
    entry->setSongURL(local->fileURL());
    entry->setSongType(songType);
    entry->setStoreType(songType == 2 ? 1 : 2);
    entry->setFileSize(local->fileSize());
    entry->setBitrate(local->bitrate());
    entry->setStrFileHash(local->strFileHash());
    entry->setMp3FileSize(local->mp3FileSize());
    entry->setM4aFileSize(local->m4aFileSize());
    RecentPlayList::recentPlayList()->addRecentPlayItem(entry, songType);
}
