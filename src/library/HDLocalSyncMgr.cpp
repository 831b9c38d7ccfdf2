/*
 * Imports the device library in two stages: the calling thread reads the songs into m_ipodMusics
 * and the shared dictionary, then a writer thread replaces the device rows in the table.
 * startSyncIpodInfo() drives both, and g_isFinishedWriteBase is the gate that admits one import at
 * a time; whichever way an import ends, it must be set to true again. m_threadLock covers the read
 * and the writer's handle, so the writer is joined without it. Cancelling ends the inserts alone,
 * while the stop token reaches the read, the inserts and the count that follows.
 */
#include "library/HDLocalSyncMgr.h"

#include "platform/Singleton.h"

#include "library/AppSongLists.h"
#include "library/DataPersistenceFactory.h"
#include "library/DeviceMusicLibrary.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/LibraryLog.h"
#include "library/ManageAllMusic.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <condition_variable>

namespace {

// The background test can only be asked, not waited on, so this is how late a return to the
// foreground may be noticed.
constexpr std::chrono::milliseconds kBackgroundPoll{10};

// Guards g_recorder, which is copied out and called without this lock. During startSyncIpodInfo()
// the recorder still runs under m_threadLock, so it must not call isWriterRunning() or
// waitForWriter(): QMutex is not recursive.
QMutex g_recorderMutex;
std::function<void()> g_recorder;

// The all-music row of a device song.
ManageAllMusic::NewRow deviceRow(const MusicInfo& m)
{
    return ManageAllMusic::NewRow::ofSong(m, m.fileURL(), ManageAllMusic::OriginDevice, QDateTime());
}

// The read pauses while the application is in the background; false when the imports were
// stopped meanwhile, which ends the wait at once.
bool waitForForeground(const std::stop_token& stop)
{
    // Nobody notifies this condition variable: it serves as a sleep that the stop token can cut
    // short. In the foreground the result is true without a look at the token, so the caller has
    // to test for a stop itself.
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    while (HDitoolsMonitorData::isInBackground())
        if (stopped.wait_for(lock, stop, kBackgroundPoll, [&stop] { return stop.stop_requested(); }))
            return false;
    return true;
}

} // namespace

std::shared_ptr<HDLocalSyncMgr> HDLocalSyncMgr::localSyncMgr() { return platform::Singleton<HDLocalSyncMgr>::shared(); }

HDLocalSyncMgr::~HDLocalSyncMgr()
{
    // The cancel comes first so that the writer leaves its inserts early; the join must follow,
    // because destroying a joinable std::thread ends the process.
    m_cancel = true;
    waitForWriter();
}

void HDLocalSyncMgr::setImportActionRecorder(std::function<void()> recorder)
{
    QMutexLocker l(&g_recorderMutex);
    g_recorder = std::move(recorder);
}

bool HDLocalSyncMgr::isWriterRunning()
{
    QMutexLocker l(&m_threadLock);
    return m_writerRunning;
}

void HDLocalSyncMgr::waitForWriter()
{
    std::thread writer;
    {
        // The handle is moved out under the lock and joined outside it. The writer takes
        // m_threadLock as its last step, so joining with the lock held would deadlock.
        QMutexLocker l(&m_threadLock);
        writer = std::move(m_writer);
    }
    if (writer.joinable())
        writer.join();
}

void HDLocalSyncMgr::stopImports()
{
    std::lock_guard lock(m_stopLock);
    m_stop.request_stop();
}

void HDLocalSyncMgr::openImports()
{
    std::lock_guard lock(m_stopLock);
    // A stop request cannot be withdrawn, so a fresh source is needed; tokens handed out before
    // stay stopped. A source not yet stopped is kept, or a running import would hold a token that
    // later stops no longer reach.
    if (m_stop.stop_requested())
        m_stop = std::stop_source();
}

std::stop_token HDLocalSyncMgr::importStop() const
{
    std::lock_guard lock(m_stopLock);
    return m_stop.get_token();
}

void HDLocalSyncMgr::endStoppedImport()
{
    qCInfo(lcLibrary) << "device-library import stopped before its songs were written; the next one writes them";
    m_isSyncing = false;
    m_isMusicListUpdating = false;
    // Reopens the gate taken in startSyncIpodInfo(); left false, it would turn every later import
    // away.
    g_isFinishedWriteBase = true;
}

void HDLocalSyncMgr::postEnd()
{
    platform::NotificationCenter::postToDefaultCenter(g_isIpodSyndingForPlayView ? "ipod_music_synchfinish_for_playView"
                                                                                 : "ipod_music_synch_finish");
}

void HDLocalSyncMgr::startSyncIpodInfo()
{
    if (importStop().stop_requested()) {
        qCInfo(lcLibrary) << "device-library import not started: the application is ending";
        return;
    }
    // A request during the write starts nothing, but still gets the end notification, so a
    // requester waiting for it is not left hanging.
    if (isWriterRunning()) {
        postEnd();
        if (!g_isIpodSyndingForPlayView)
            platform::NotificationCenter::postToDefaultCenter("ipod_syn_end");
        return;
    }
    // Only one import at a time: the flag is taken, not just tested, so two requests cannot
    // both start one.
    bool expected = true;
    // The exchange succeeds only from true to false. musicsToDBThreadProc() or endStoppedImport()
    // sets the flag back.
    if (!g_isFinishedWriteBase.compare_exchange_strong(expected, false))
        return;
    m_isSyncing = true;
    m_isMusicListUpdating = true;
    m_cancel = true;
    bool read = false;
    {
        // The device rows go in the writer's transaction, with the new ones in their place: a
        // list read meanwhile (the local music list filled at start-up, while the start-up
        // import reads the folder) shows the songs the library holds, not none.
        QMutexLocker l(&m_threadLock);
        read = syncIpodMusic();
    }
    if (!read) {
        endStoppedImport();
        return;
    }
    // Must stay outside the block above, since this call takes m_threadLock itself.
    startMusicsToDBThread();
}

bool HDLocalSyncMgr::syncIpodMusic()
{
    const std::stop_token stop = importStop();
    const auto lists = AppSongLists::instance();
    m_ipodMusics.clear();
    {
        std::function<void()> recorder;
        {
            QMutexLocker l(&g_recorderMutex);
            recorder = g_recorder;
        }
        if (recorder)
            recorder();
    }
    // Filled aside and published only after the whole read, so a stopped read leaves the shared
    // dictionary as it was. Of two items with one URL the dictionary keeps the later, while
    // m_ipodMusics keeps both; the two containers share the same MusicInfo objects.
    QMap<QString, MusicInfoPtr> byURL;
    for (const DeviceMusicLibrary::Item& item : DeviceMusicLibrary::defaultMediaLibrary()->songsQuery(stop)) {
        if (!waitForForeground(stop))
            return false;
        auto m = std::make_shared<MusicInfo>();
        QString artist = item.artist;
        // Blanked before displayTitle() sees it, so the placeholder reaches neither the artist
        // column nor the title.
        if (artist.startsWith(QLatin1String("Unknown Artist")))
            artist = QLatin1String("");
        m->setArtist(artist);
        m->setSongName(item.title);
        m->setFileName(item.title);
        m->setDuration(item.playbackDuration);
        m->setAlbum(item.albumTitle);
        m->setFileURL(item.assetURL);
        m->setSongURL(item.assetURL);
        m->setMusictitle(ManageAllMusic::displayTitle(artist, item.title));
        m->setStoreType(2);
        byURL.insert(item.assetURL, m);
        m_ipodMusics.append(m);
    }
    // Catches a stop that came during the query or after the last wait; without it a partial list
    // could be published as the whole library.
    if (stop.stop_requested())
        return false;
    {
        QMutexLocker l(&lists->downloadListLock());
        lists->musicList() = byURL;
    }
    // Cleared before the notification, so an observer finds the list ready. m_isSyncing stays true
    // until the rows are written.
    m_isMusicListUpdating = false;
    postEnd();
    return true;
}

void HDLocalSyncMgr::startMusicsToDBThread()
{
    std::thread finished;
    {
        QMutexLocker l(&m_threadLock);
        if (m_writerRunning)
            return;
        // A writer that has ended but was not joined is still joinable, and assigning a new thread
        // over it would end the process; hence the old handle is taken out here and joined below.
        finished = std::move(m_writer);
        // Undoes the cancel set by startSyncIpodInfo(); only a cancel made after this point
        // reaches the new writer.
        m_cancel = false;
        // Claimed before the thread exists, so a second call meanwhile returns above instead of
        // starting another writer.
        m_writerRunning = true;
    }
    if (finished.joinable())
        finished.join();
    QMutexLocker l(&m_threadLock);
    m_writer = std::thread([this] { musicsToDBThreadProc(); });
}

void HDLocalSyncMgr::insertMusicToDBInMainThread(const MusicInfoPtr& music)
{
    // Inserts on whichever thread calls it; nothing here switches to the main thread.
    ManageAllMusic::addMusicWithTransaction(deviceRow(*music));
}

void HDLocalSyncMgr::musicsToDBThreadProc()
{
    const std::stop_token stop = importStop();
    // The list is read without a lock: while m_writerRunning is true, startSyncIpodInfo() turns
    // back before it would refill it.
    writeDeviceSongs(m_ipodMusics, &m_cancel, stop);
    m_isSyncing = false;
    MyMusicData::setipodmusicList();
    g_isFinishedWriteBase = true;
    // Not awaited, because the main thread may be blocked in waitForWriter() at this moment.
    platform::performOnMain(
        [] { platform::NotificationCenter::postToDefaultCenter("ipod_music_synch_data_already_to_db"); }, false);
    if (stop.stop_requested())
        qCInfo(lcLibrary) << "device-library import: the count after it is left out, the application is ending";
    else
        HDitoolsMonitorData::getHDitoolsMonitorDataInstance()->syinFinish(stop);
    // Cleared last: the gate is open already, but a request made during the count above still
    // meets a running writer and is not started.
    QMutexLocker l(&m_threadLock);
    m_writerRunning = false;
}

void HDLocalSyncMgr::writeDeviceSongs(const QList<MusicInfoPtr>& songs, const std::atomic<bool>* cancel,
                                      std::stop_token stop)
{
    // The old device rows go and the new ones come in one transaction; a row that fails is left
    // out and the import goes on.
    DataPersistenceFactory::dataPersistence()->runInTransaction([&](SqliteConnection& c) {
        // Giving up here, before any insert, keeps the new rows from landing beside the old ones.
        if (!ManageAllMusic::deleteMusicByAttributionOn(c, ManageAllMusic::OriginDevice)) {
            qCWarning(lcLibrary) << "music folder import: the old rows were not deleted; the table keeps them";
            return false;
        }
        // A cancel or stop ends the inserts, yet the result below is still true, so the rows
        // written so far are committed. The null test lets callers pass no cancel flag.
        ManageAllMusic::insertSongsOn(c, songs, ManageAllMusic::OriginDevice,
                                      [&] { return (cancel && *cancel) || stop.stop_requested(); });
        return true;
    });
}

void HDLocalSyncMgr::insertPlayListToDBInMainThread(const QStringList& pathAndList)
{
    if (pathAndList.size() < 2)
        return;
    // The list entry is made only once the song has its music info, so a path that yields none
    // adds nothing to the play list.
    if (ManageAllMusic::createMusicInfoByPath(pathAndList.at(0)))
        ManageMusicPlayList::AddMusic(pathAndList.at(0), pathAndList.at(1), 0);
}

void HDLocalSyncMgr::fillMusicList()
{
    // Queried without the dictionary's lock, which is then held just for the assignment: readers
    // that take it see the old or the new dictionary, not a half-filled one.
    QMap<QString, MusicInfoPtr> byURL;
    for (const DeviceMusicLibrary::Item& item : DeviceMusicLibrary::defaultMediaLibrary()->songsQuery()) {
        auto m = std::make_shared<MusicInfo>();
        m->setArtist(item.artist);
        m->setSongName(item.title);
        m->setDuration(item.playbackDuration);
        m->setAlbum(item.albumTitle);
        m->setFileURL(item.assetURL);
        m->setMusictitle(ManageAllMusic::displayTitle(item.artist, item.title));
        byURL.insert(item.assetURL, m);
    }
    const auto lists = AppSongLists::instance();
    QMutexLocker l(&lists->downloadListLock());
    lists->musicList() = byURL;
}
