#include "screens/local/LocalSongDeletion.h"

#include "foundation/MXCommonTools.h"
#include "library/AppSongLists.h"
#include "library/ManageAllMusic.h"
#include "library/SongShareMgr.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/PlayEngine.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RandomPlayQueue.h"
#include "playback/RecentPlayList.h"
#include "playback/RemmenbPlayListTool.h"
#include "screens/local/LocalScreenHooks.h"
#include "settings/OperationQueue.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

constexpr int kRandomMode = 1;

void playNext() { PlayMgr::shareInstance()->playNextMusic(false); }

void sendPlayNextNotify(LocalSongDeletion::Origin origin)
{
    if (origin == LocalSongDeletion::Origin::DownloadManager) {
        platform::performOnMain(playNext, true);
        return;
    }
    platform::performOnMain([] {
        platform::Clock::shared()->schedule(LocalSongDeletion::kPlayNextDelayMs, QCoreApplication::instance(), playNext);
    });
}

// Drops the song from the dictionary of downloaded songs or, for the local music list, from the
// shared-songs folder's list; its library rows are left to the caller.
void forgetSongFile(const QString& url, LocalSongDeletion::Origin origin)
{
    const auto lists = AppSongLists::instance();
    bool downloaded = false;
    {
        QMutexLocker lock(&lists->downloadListLock());
        downloaded = lists->downloadMusicList().remove(url) > 0;
    }
    if (!downloaded && origin == LocalSongDeletion::Origin::LocalMusicList)
        SongShareMgr::songShareMgr()->deleteSong(url);
}

// The library rows of the run's songs, gathered as each song is gone through and deleted in one
// commit after the last: a commit for each song made a run of ten thousand take seconds, and a
// crash left the rows of some songs and not of others. The database is not held meanwhile, while
// the run waits for the engine or the download manager.
void deleteLibraryRows(const QStringList& urls)
{
    if (urls.isEmpty())
        return;
    const QList<bool> kept = ManageAllMusic::deleteLocalMusicByPaths(urls);
    if (const qsizetype left = kept.count(false))
        qWarning("Local songs: the library rows of %d of %d deleted songs stay", int(left), int(kept.size()));
}

} // namespace

void LocalSongDeletion::start(const QList<SongInfoPtr>& songs, Origin origin, std::function<void()> reload)
{
    OperationQueue::dispatchGlobal([songs, origin, reload] { run(songs, origin, reload); });
}

void LocalSongDeletion::run(const QList<SongInfoPtr>& songs, Origin origin, const std::function<void()>& reload)
{
    MXCommonTools::deleteLocalSongInfoArray(songs);
    batchLocalFileDeleteProc(songs, origin);
    const auto post = [] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
    };
    if (origin == Origin::DownloadManager)
        post();
    if (reload) {
        if (origin == Origin::LocalMusicList)
            platform::performOnMain(reload);
        if (!songs.isEmpty())
            platform::performOnMain(reload, true);
    }
    if (origin == Origin::LocalMusicList)
        post();
}

void LocalSongDeletion::batchLocalFileDeleteProc(const QList<SongInfoPtr>& songs, Origin origin)
{
    const auto favourites = MyFavorPlayList::myFavorPlayList();
    favourites->beginChangeFavorItem();
    favourites->delFavorItems(songs);
    favourites->endChangeFavorItem();
    RecentPlayList::recentPlayList()->delItems(songs);
    platform::performOnMain([songs] { deletePlayQueueItems(songs); }, true);

    // The finished downloads of all the songs go together: one by one, each waited on two
    // commits of its own.
    QStringList hashes;
    for (const auto& song : songs)
        hashes << song->strFileHash();
    LocalScreenHooks::removeFinishedDownloads(hashes);

    PlayEngine* engine = PlayEngine::instance();
    bool stopped = false;
    QStringList rows;
    for (const auto& song : songs) {
        if (!song->songURL().isNull()) {
            forgetSongFile(song->songURL(), origin);
            rows << song->songURL();
        }
        if (engine && MXCommonTools::isPlayingSong(song)) {
            engine->stopAudio();
            stopped = true;
        }
        song->setSongURL(QString());
        song->setStoreType(1);
    }
    // The random order loses all the songs in one pass: a pass over it for each song took
    // seconds when thousands were deleted from an order of as many.
    if (engine && engine->playMode() == kRandomMode)
        RandomPlayQueue::randomPlayQueue()->deleteSongArray(songs);
    deleteLibraryRows(rows);
    PlayQueueMgr::playQueueMgr()->notifyQueueContentChanged();
    if (stopped)
        sendPlayNextNotify(origin);
}

void LocalSongDeletion::deletePlayQueueItems(const QList<SongInfoPtr>& songs)
{
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr current = engine ? engine->curPlaySongInfo() : nullptr;
    const QString currentURL = current ? current->songURL() : QString();
    if (queue) {
        // A song of the service has no file address to find it by: its own entry is kept.
        const SongInfoPtr currentEntry = queue->songInfoForIndex(queue->curPlayIndex());
        // The queue is gone through once for all the songs: once for each, a deletion of ten
        // thousand songs from a queue of as many held the window for seconds.
        bool currentDeleted = false;
        QSet<QString> others;
        for (const auto& song : songs) {
            if (current && song->songURL() == currentURL)
                currentDeleted = true;
            else
                others.insert(song->songURL());
        }
        queue->deleteSongsBySongURLs(others);
        qint32 index = queue->songInfoIndexForURL(currentURL);
        if (index < 0 && !currentDeleted && currentEntry)
            index = queue->songInfoIndexForSongInfo(currentEntry);
        if (!currentDeleted) {
            queue->setCurPlayIndex(index);
        } else {
            // The next-song rule then plays the song that followed the deleted one.
            queue->setCurPlayIndex(qMax(-1, index - 1));
            queue->deleteSongsBySongURL(currentURL);
        }
        if (engine && engine->playMode() == kRandomMode)
            RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue(queue->songs());
    }
    RemmenbPlayListTool::getRemmenbPlayListToolStance()->addPlayMusicList();
}

void LocalSongDeletion::deletingFileStatusContinus() { SongShareMgr::songShareMgr()->setIsDeletingFileByPrograme(false); }

void LocalSongDeletion::deletingFileStatusContinusOnMainUI()
{
    platform::performOnMain([] {
        platform::Clock::shared()->schedule(kDeletingMarkMs, QCoreApplication::instance(),
                                            [] { deletingFileStatusContinus(); });
    });
}
