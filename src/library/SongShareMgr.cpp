/*
 * Turns the files of the shared-songs folder into song records and holds them in two dictionaries:
 * a working one that scans fill and a published copy, so readers keep the last result while a scan
 * runs. At start the records come from the all-music table. Afterwards a watcher thread notes
 * folder changes, and a second thread, once the folder has gone quiet, walks it, publishes the
 * result, rewrites the table rows and posts a notification. A generation counter raised on each
 * change makes an outdated scan give up and start over. Uploads and copies just place a file; its
 * record comes from the next scan.
 */
#include "library/SongShareMgr.h"

#include "foundation/MXCommonTools.h"
#include "library/DataPersistenceFactory.h"
#include "library/HTTPServer.h"
#include "library/LibraryLog.h"
#include "library/ManageAllMusic.h"
#include "platform/AppHome.h"
#include "platform/Clock.h"
#include "platform/FileName.h"
#include "platform/FolderWatch.h"
#include "platform/KeptFile.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

QMutex g_shareHooksMutex;
std::function<double()> g_freeSpaceProbe;
std::function<void(int)> g_actionCounter;

// An uploaded name must stay a plain file name inside the folder; a browser may still send a
// Windows path, which is refused as well.
bool isSafeFileName(const QString& name)
{
    return platform::FileName::isPlain(name) && !name.contains(QLatin1Char('\\'));
}

} // namespace

std::shared_ptr<SongShareMgr> SongShareMgr::songShareMgr() { return platform::Singleton<SongShareMgr>::shared(); }

void SongShareMgr::shutdown() { platform::Singleton<SongShareMgr>::reset(); }

void SongShareMgr::setFreeDiskSpaceProbe(std::function<double()> gigabytes)
{
    QMutexLocker l(&g_shareHooksMutex);
    g_freeSpaceProbe = std::move(gigabytes);
}

void SongShareMgr::setActionCounter(std::function<void(int)> counter)
{
    QMutexLocker l(&g_shareHooksMutex);
    g_actionCounter = std::move(counter);
}

SongShareMgr::SongShareMgr()
{
    // The folder has to exist before the watch below can be set on it.
    createShareDir();
    // The first published songs are the stored rows, not a look at the disk: a file added while
    // the program was not running shows up only with the next scan.
    loadShareSongFromAllMusic();
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    // The watch is in place before the constructor returns, so no change after it is missed.
    // The scan takes in the songs of subfolders, so their changes are watched as well.
    auto watch = std::make_unique<platform::FolderWatch>();
    if (watch->watch(songShareDirPath())) {
        watch->watchTree(songShareDirPath());
        // The watch is stored before the thread starts, because monitorShareDir uses m_watch at
        // once.
        m_watch = std::move(watch);
        m_watcher = std::thread([this] { monitorShareDir(); });
    }
    // The upload routes hand their files to this manager; the server is not started here.
    HTTPServer::httpServer()->setFileResourceDelegate(this);
}

SongShareMgr::~SongShareMgr()
{
    // Another delegate may have been set since; only this manager's own registration is withdrawn.
    if (HTTPServer::httpServer()->fileResourceDelegate() == this)
        HTTPServer::httpServer()->setFileResourceDelegate(nullptr);
    m_stopping = true;
    m_stop.request_stop();
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        // Wakes the watcher out of its endless poll. The count is never read back, so the
        // descriptor stays readable even if the watcher polls only later.
        [[maybe_unused]] ssize_t n = ::write(m_stopFd, &one, sizeof one);
    }
    // The watcher goes first because it is the one that starts scan threads; once it has ended,
    // m_scanThread can no longer be replaced.
    if (m_watcher.joinable())
        m_watcher.join();
    std::thread scan;
    {
        QMutexLocker l(&m_timeIncLock);
        // Moved out under the lock but joined after it is released: the scan thread takes
        // m_timeIncLock itself before it ends, so joining with the lock held would deadlock.
        scan = std::move(m_scanThread);
    }
    if (scan.joinable())
        scan.join();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

QString SongShareMgr::songShareDirPath() { return platform::AppHome::path() + QLatin1Char('/') + kShareSongsFolder; }

// Songs the user copied in are no data of the application's own: the folder stays out of the
// device backup, as the application's other folders do.
void SongShareMgr::createShareDir()
{
    // Creates the last level only, so the Documents folder must already be there.
    QDir().mkdir(songShareDirPath());
    MXCommonTools::addSkipBackupAttributeToItemAtPath(songShareDirPath());
}

bool SongShareMgr::isSupportFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix();
    for (const char* known : {"mp3", "m4a", "aac"})
        if (ext.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

MusicInfoPtr SongShareMgr::tokenFileInfo(const QString& path)
{
    auto m = std::make_shared<MusicInfo>();
    const QString component = path.section(QLatin1Char('/'), -1);
    // Only the last dot splits off the extension: "/x/Intro.live.mp3" gives the name "Intro.live".
    // The file itself is not opened, and the modified date is left to the callers.
    const int dot = component.lastIndexOf(QLatin1Char('.'));
    m->setSongName(dot < 0 ? component : component.left(dot));
    m->setFileName(m->songName());
    m->setMusictitle(m->songName());
    m->setSongURL(path);
    m->setAlbum(QStringLiteral("未知"));
    m->setStoreType(2);
    return m;
}

QMap<QString, MusicInfoPtr> SongShareMgr::shareSongs()
{
    QMutexLocker l(&m_copyLock);
    return m_shareSongsCopy;
}

int SongShareMgr::shareSongsCount()
{
    QMutexLocker l(&m_copyLock);
    return int(m_shareSongsCopy.size());
}

// Forgets the entry in both dictionaries but touches neither the file nor its table row. The two
// locks are taken one after the other, since copyShareSongs nests them in the opposite order.
void SongShareMgr::deleteSong(const QString& path)
{
    if (path.isNull())
        return;
    {
        QMutexLocker l(&m_copyLock);
        m_shareSongsCopy.remove(path);
    }
    QMutexLocker l(&m_workLock);
    m_shareSongs.remove(path);
}

void SongShareMgr::loadShareSongFromAllMusic()
{
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT * FROM %1 where musicattribution = 1").arg(ManageAllMusic::allmusicTableName()));
    QMutexLocker l(&m_workLock);
    m_shareSongs.clear();
    while (rs && rs->next()) {
        const QString path = rs->queryStringValue(QStringLiteral("musicpath"));
        // Rows of the same origin whose path lies elsewhere are passed over.
        if (path.isNull() || !path.contains(kShareSongsFolder))
            continue;
        MusicInfoPtr m = ManageAllMusic::recordFromResult(*rs);
        m->setMusictitle(m->songName());
        m_shareSongs.insert(path, m);
    }
    // copyShareSongs locks m_workLock again, and a QMutex is not recursive.
    l.unlock();
    copyShareSongs();
}

void SongShareMgr::copyShareSongs()
{
    // Code that needs both locks must take them in this order, work before copy.
    QMutexLocker work(&m_workLock);
    QMutexLocker copy(&m_copyLock);
    m_shareSongsCopy = m_shareSongs;
}

void SongShareMgr::monitorShareDir()
{
    while (!m_stopping) {
        pollfd fds[2] = {{m_watch->fd(), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // An interrupted poll is simply repeated; the loop condition still notices a stop.
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            break;
        const platform::FolderWatch::Events events = m_watch->drain();
        // A folder that has just appeared has no watch yet, so changes inside it would go unseen
        // without this renewal.
        if (events.folderAdded)
            m_watch->watchTree(songShareDirPath());
        if (events.any)
            onChangeSeen();
    }
}

void SongShareMgr::onChangeSeen()
{
    m_isSync = true;
    std::thread finished;
    {
        QMutexLocker l(&m_timeIncLock);
        // Restarts the quiet period, while the new generation tells a scan already walking the
        // folder that its result is outdated.
        m_timeInc = 0;
        ++m_generation;
        if (m_scanRunning)
            return; // the running scan waits again from the start
        m_scanRunning = true;
        // A scan thread that has run out is still joinable, and assigning over a joinable
        // std::thread ends the program, hence the move and join before a new one starts.
        finished = std::move(m_scanThread);
    }
    if (finished.joinable())
        finished.join();
    QMutexLocker l(&m_timeIncLock);
    m_scanThread = std::thread([this] { scanThreadProc(); });
}

// Also true while stopping, so a rescan has one test for both reasons to give up.
bool SongShareMgr::changedSince(quint64 generation)
{
    QMutexLocker l(&m_timeIncLock);
    return m_stopping || m_generation != generation;
}

// Waits for the quiet period, rescans, and repeats if a change came meanwhile. Without changes the
// count is read as 0, 1, 2 and 3, which makes three pauses of one second. A change 2.5 s in sets
// it back to 0; the wake-up at 3 s reads 0 and the scan starts at 6 s.
void SongShareMgr::scanThreadProc()
{
    // The thread waits on the clock it started with, even if tests replace it meanwhile.
    const auto clock = platform::Clock::shared();
    for (;;) {
        quint64 generation = 0;
        for (;;) {
            int noted = 0;
            {
                QMutexLocker l(&m_timeIncLock);
                if (m_stopping) {
                    m_scanRunning = false;
                    return;
                }
                noted = m_timeInc++;
                // Read under the same lock as the count, so a change after this point differs from
                // the noted generation and is caught by changedSince.
                generation = m_generation;
            }
            if (noted >= kQuietSeconds)
                break;
            clock->sleepFor(1000, m_stop.get_token());
        }
        onshareDirChange(generation);
        QMutexLocker l(&m_timeIncLock);
        // Testing the generation and clearing m_scanRunning under one lock loses no change: it is
        // either seen here and leads to another round, or it finds the flag cleared and starts a
        // new thread.
        if (m_stopping || m_generation == generation) {
            m_scanRunning = false;
            return;
        }
    }
}

void SongShareMgr::onshareDirChange(quint64 generation)
{
    if (m_isDeletingFileByPrograme) {
        // The program's own deletion; its caller already removed the entries.
        m_isSync = false;
        return;
    }
    {
        QMutexLocker l(&m_workLock);
        // Empties the working dictionary only; shareSongs still returns the previous result until
        // copyShareSongs runs.
        m_shareSongs.clear();
    }
    scanShareDir(generation);
    // Giving up here keeps a partial walk from being published. m_isSync stays true, and after a
    // change scanThreadProc comes round again.
    if (changedSince(generation))
        return;
    copyShareSongs();
    if (changedSince(generation))
        return;
    allShareSongToAllMusicDB();
    if (changedSince(generation))
        return;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("share_song_dir_change"));
    m_isSync = false;
}

void SongShareMgr::scanShareDir(quint64 generation)
{
    const QMap<QString, MusicInfoPtr> found = songFilesOfFolder([&] { return changedSince(generation); });
    QMutexLocker l(&m_workLock);
    // Merges rather than replaces, so a record that addNewShareSong put in during the walk is
    // kept.
    m_shareSongs.insert(found);
}

QMap<QString, MusicInfoPtr> SongShareMgr::songFilesOfFolder(const std::function<bool()>& stop)
{
    QMap<QString, MusicInfoPtr> found;
    // Hidden files are not listed, as QDir::Hidden is not asked for.
    QDirIterator it(songShareDirPath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isSupportFile(path)) {
            MusicInfoPtr m = tokenFileInfo(path);
            m->setModifiedDate(QFileInfo(path).lastModified());
            // The full path is the key, so files of the same name in different subfolders stay
            // separate songs.
            found.insert(path, m);
        }
        // Asked after each file, so the returned map may be incomplete once stop() has been true.
        if (stop())
            break;
    }
    return found;
}

bool SongShareMgr::allShareSongToAllMusicDB()
{
    QList<MusicInfoPtr> songs;
    {
        QMutexLocker l(&m_workLock);
        // The list is taken first so that m_workLock is not held during the database work.
        songs = m_shareSongs.values();
    }
    // One transaction: a reader never sees the folder's rows gone half-way through.
    return DataPersistenceFactory::dataPersistence()->runInTransaction([&songs](SqliteConnection& c) {
        if (!ManageAllMusic::deleteAllOldShareSongsOn(c))
            return false;
        for (const MusicInfoPtr& m : songs)
            ManageAllMusic::insertOn(
                c,
                ManageAllMusic::NewRow::ofSong(*m, m->songURL(), ManageAllMusic::OriginProgramFile, m->modifiedDate()));
        return true;
    });
}

double SongShareMgr::freeDiskSpace() const
{
    {
        QMutexLocker l(&g_shareHooksMutex);
        // The probe runs with the hooks mutex held, so it must not call either of the hook
        // setters.
        if (g_freeSpaceProbe)
            return g_freeSpaceProbe();
    }
    return platform::AppHome::freeGigabytes();
}

void SongShareMgr::newFileDidUpload(const QString& fileName, const QString& tempPath)
{
    if (fileName.isEmpty() || tempPath.isEmpty())
        return;
    if (!isSafeFileName(fileName)) {
        QFile::remove(tempPath);
        return;
    }
    // QFile::rename does not overwrite, so a song already there under that name is kept. The space
    // is checked only after a successful move, in megabytes: 0.15 GB gives 153.6 and posts the
    // warning, 0.2 GB gives 204.8 and does not.
    if (QFile::rename(tempPath, songShareDirPath() + QLatin1Char('/') + fileName) && freeDiskSpace() * 1024 < 200)
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("not_enough_diskspace"));
    std::function<void(int)> counter;
    {
        QMutexLocker l(&g_shareHooksMutex);
        // Copied so that the counter is called without the mutex and may itself set a hook.
        counter = g_actionCounter;
    }
    if (counter)
        counter(234);
}

QString SongShareMgr::sharesongTableName()
{
    const QString name = ConfigProtocol::shareSongTableName();
    return name.isNull() ? QStringLiteral("ShareSong") : name;
}

// Runs on the calling thread without the quiet period, and leaves m_isSync and the generation
// alone.
void SongShareMgr::scanShareSong()
{
    // The whole folder: a change seen meanwhile brings the watcher's own rescan after it.
    const QMap<QString, MusicInfoPtr> found = songFilesOfFolder([this] { return bool(m_stopping); });
    {
        QMutexLocker l(&m_workLock);
        // Replaces the whole dictionary, so entries whose files were not found are dropped.
        m_shareSongs = found;
    }
    copyShareSongs();
    allShareSongToAllMusicDB();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("share_song_scan_completed"));
}

void SongShareMgr::addNewShareSong(const QString& path)
{
    MusicInfoPtr m = tokenFileInfo(path);
    m->setModifiedDate(QFileInfo(path).lastModified());
    QMutexLocker l(&m_workLock);
    m_shareSongs.insert(path, m);
}

bool SongShareMgr::copyFileToShareDir(const QString& name, const QString& srcPath)
{
    if (!isSafeFileName(name)) {
        qCWarning(lcLibrary, "Shared songs: %s is no plain file name; nothing copied", qPrintable(name));
        return false;
    }
    const QString target = songShareDirPath() + QLatin1Char('/') + name;
    // Checked before copying, so an existing song is reported and left as it is.
    if (QFile::exists(target)) {
        qCWarning(lcLibrary, "Shared songs: %s is there already; nothing copied", qPrintable(name));
        return false;
    }
    // Whole or not at all: a cut file would pass for a song of the folder.
    return platform::KeptFile::copy(srcPath, target);
}

// Adds one row without first deleting older ones, unlike allShareSongToAllMusicDB, which rebuilds
// them all.
bool SongShareMgr::shareSongToAllMusicDB(const MusicInfoPtr& song)
{
    if (!song)
        return false;
    return ManageAllMusic::createWithMusicName(ManageAllMusic::NewRow::ofSong(
        *song, song->songURL(), ManageAllMusic::OriginProgramFile, song->modifiedDate()));
}

void SongShareMgr::deleteAllShareSongFromAllMusicDB()
{
    QList<MusicInfoPtr> songs;
    {
        QMutexLocker l(&m_workLock);
        songs = m_shareSongs.values();
    }
    // Records from tokenFileInfo carry the name without its extension, so "a.mp3" and "a.m4a" are
    // both deleted as "a". The files and both dictionaries stay as they are.
    for (const MusicInfoPtr& m : songs)
        ManageAllMusic::deleteLocalMusicByName(m->fileName());
}
