/*
 * Ties tasks for the same song file name to one shared OfflineFileItem. saveTask searches the
 * disk, then makes or joins the item; later reports of a finish, a move, a deletion or a rescan
 * set the item's path, and the item passes it on to its tasks. A second table, filled by
 * modifySong, lets the rescan walk the shared-songs entries without going through the whole first
 * table. An item whose file is gone stays in the first table, so a later report can give it a path
 * again.
 */
#include "download/OfflineFileManager.h"

#include "download/DownloadLog.h"
#include "foundation/MXCommonTools.h"
#include "library/ManageAllMusic.h"
#include "library/SongShareMgr.h"
#include "platform/AppHome.h"
#include "platform/FileName.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"

#include <QFile>

namespace {

const QString kShareSongDirChange = QStringLiteral("share_song_dir_change");
// Serves both as the folder name in SharesongPathWithFileName and as the text that marks a path as
// shared, so the two uses have to change together.
const QLatin1String kShareSongsMarker("ShareSongs");
const QLatin1String kOfflineMarker("mxofflinemusic");
const QLatin1String kDeviceLibrary("ipod-library");

// The file names of a song of the kind and of the better kinds, best last.
QStringList namesFromKind(const QString& fileName, int kind)
{
    const QString m4a = fileName + QStringLiteral(".m4a");
    const QString mp3 = fileName + QStringLiteral(".mp3");
    const QString hq = fileName + QStringLiteral("_HQ.mp3");
    switch (kind) {
    case SongInfo::KindM4a: return {m4a, mp3, hq};
    case SongInfo::KindMp3: return {mp3, hq};
    case SongInfo::KindSuperMp3: return {hq};
    // Another kind gives no names, and isAreadyOffline then finds nothing for it on disk.
    default: return {};
    }
}

} // namespace

std::shared_ptr<OfflineFileManager> OfflineFileManager::defaultManager()
{
    return platform::Singleton<OfflineFileManager>::shared();
}

void OfflineFileManager::resetInstance() { platform::Singleton<OfflineFileManager>::reset(); }

OfflineFileManager::OfflineFileManager()
{
    m_fileDictionary.reserve(10);
    m_shareSongPartDictionary.reserve(10);
    platform::NotificationCenter::defaultCenter()->addObserver(
        kShareSongDirChange, this, [this](const QString&, const QVariantMap&) {
            if (const auto share = SongShareMgr::songShareMgr())
                shareSongsDirChanged(share->shareSongs());
        });
}

// The observer's callback holds a bare this, so it has to be removed before the tables go.
OfflineFileManager::~OfflineFileManager() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

QString OfflineFileManager::fileNameOf(const DownTaskPtr& task)
{
    const SongInfoPtr song = task ? task->songInfo() : nullptr;
    return song ? song->fileName() : QString();
}

OfflineFileItemPtr OfflineFileManager::itemFor(const QString& fileName) const
{
    // An unknown name gives a null pointer and adds no entry, so callers test the result.
    return m_fileDictionary.value(fileName);
}

QString OfflineFileManager::isLocalTaskHasOffline(const QString& fileName) const
{
    QMutexLocker l(&m_operationLock);
    const OfflineFileItemPtr item = itemFor(fileName);
    const QString path = item ? item->getFilePath() : QString();
    return path.isEmpty() ? QString() : path;
}

int OfflineFileManager::modifySong(const QString& fileName, const QString& path)
{
    QMutexLocker l(&m_operationLock);
    const OfflineFileItemPtr item = itemFor(fileName);
    if (!item)
        return NotHeld;
    // The second table follows the new path: a move into ShareSongs adds the item, a move
    // elsewhere or an empty path takes it out. Both tables point to the same item, so the path is
    // set once.
    const bool shared = path.contains(kShareSongsMarker);
    if (!m_shareSongPartDictionary.contains(fileName) && shared)
        m_shareSongPartDictionary.insert(fileName, item);
    else if (m_shareSongPartDictionary.contains(fileName) && !shared)
        m_shareSongPartDictionary.remove(fileName);
    item->setPath(path);
    return Modified;
}

void OfflineFileManager::localTaskDidFinish(const DownTaskPtr& task)
{
    QMutexLocker l(&m_operationLock);
    // The finished task's address goes to the item, so the other tasks waiting for the same file
    // become held there too.
    if (const OfflineFileItemPtr item = itemFor(fileNameOf(task)))
        item->setPath(task->songInfo()->songURL());
}

void OfflineFileManager::localTaskDidDelete(const DownTaskPtr& task)
{
    QMutexLocker l(&m_operationLock);
    if (const OfflineFileItemPtr item = itemFor(fileNameOf(task)))
        item->setPath(QString());
}

// Files that appeared in the folder are taken up by items that have none; items whose file lay
// there and is no longer listed let it go.
void OfflineFileManager::shareSongsDirChanged(const QMap<QString, MusicInfoPtr>& shareSongs)
{
    QMutexLocker l(&m_operationLock);
    for (auto it = shareSongs.cbegin(); it != shareSongs.cend(); ++it) {
        const OfflineFileItemPtr item = it.value() ? itemFor(it.value()->fileName()) : nullptr;
        // An item that already has a path keeps it, even when the folder lists another file for
        // the same song.
        if (item && item->getFilePath().isEmpty())
            item->setPath(it.key());
    }
    for (auto it = m_shareSongPartDictionary.begin(); it != m_shareSongPartDictionary.end();) {
        const QString path = it.value()->getFilePath();
        if (shareSongs.contains(path)) {
            ++it;
            continue;
        }
        // A path without the marker was set after the item entered this table; the item then only
        // leaves the table and keeps that path.
        if (path.contains(kShareSongsMarker))
            it.value()->setPath(QString());
        it = m_shareSongPartDictionary.erase(it);
    }
}

void OfflineFileManager::saveTask(const DownTaskPtr& task)
{
    if (!task || !task->songInfo())
        return;
    // A device-library song is held where it is; it gets no item, so it never shares a path with
    // other tasks.
    if (task->songInfo()->songURL().startsWith(QLatin1String("ipod-library:"))) {
        task->downStatus = DownTask::Held;
        return;
    }
    // The disk search runs before the lock is taken, and it may already rewrite the song's address
    // and store type. The path found only matters for a new item: an existing one gives the task
    // its own path.
    const QString path = OfflineFilePathForTask(task);
    QMutexLocker l(&m_operationLock);
    OfflineFileItemPtr item = itemFor(fileNameOf(task));
    if (!item) {
        item = std::make_shared<OfflineFileItem>(path);
        m_fileDictionary.insert(fileNameOf(task), item);
    }
    item->addTask(task);
}

void OfflineFileManager::deleteTask(const DownTaskPtr& task, bool needDeleteFileIfNoTask)
{
    const QString name = fileNameOf(task);
    QMutexLocker l(&m_operationLock);
    const OfflineFileItemPtr item = itemFor(name);
    if (!item)
        return;
    item->deleteTask(task);
    // With two tasks on an item, the first to go leaves a count of 1 and nothing more happens; the
    // second brings it to 0 and, if the flag is set, the clean-up below runs. Without the flag the
    // item stays in the table with no tasks.
    if (item->getTaskCount() > 0 || !needDeleteFileIfNoTask)
        return;
    const QString path = item->getFilePath();
    // Only a file of the offline list is removed from disk; one in another folder stays there
    // though its item goes. A failed removal is logged, and the library rows and table entries go
    // all the same.
    if (path.contains(kOfflineMarker)) {
        if (!QFile::remove(path))
            qCInfo(lcDownload) << "offline copy not removed:" << path;
        ManageAllMusic::deleteOfflineMusic(name);
    }
    m_fileDictionary.remove(name);
    // An entry left here would keep the item alive, and a rescan would go on updating it after the
    // first table had dropped it.
    m_shareSongPartDictionary.remove(name);
}

void OfflineFileManager::deleteFileAtPath(const QString& path, const QString& fileName)
{
    QMutexLocker l(&m_operationLock);
    // The tasks let go of the path before the file is removed, so none is still held at a file
    // that has gone.
    if (const OfflineFileItemPtr item = itemFor(fileName))
        item->setPath(QString());
    if (!QFile::remove(path))
        qCInfo(lcDownload) << "file not removed:" << path;
}

QString OfflineFileManager::OfflineFilePathForTask(const DownTaskPtr& task) const
{
    const SongInfoPtr song = task ? task->songInfo() : nullptr;
    // The check has to come first: it writes the path it finds into the song, and songURL() then
    // reads it back.
    return song && isAreadyOffline(song) ? song->songURL() : QString();
}

bool OfflineFileManager::isAreadyOffline(const SongInfoPtr& song)
{
    if (!song)
        return false;
    if (song->songURL().contains(kDeviceLibrary))
        return true;
    // A song with no kind set is searched as the lowest one, so all three names are tried.
    const int kind = song->downloadFileType() == SongInfo::KindNone ? SongInfo::KindM4a : song->downloadFileType();
    const QStringList names = namesFromKind(song->fileName(), kind);
    // Tested before the name is joined to a folder. The names differ only in their endings, so the
    // first is tested on behalf of the rest.
    if (!names.isEmpty() && !platform::FileName::isPlain(names.first())) {
        qCWarning(lcDownload) << "song file name refused:" << names.first();
        return false;
    }
    // The folder counts before the quality: for an m4a song, a .m4a in the download folder is
    // taken even if the shared-songs folder has the _HQ.mp3. Within one folder the song's own kind
    // comes before the better ones.
    for (const auto folder : {&DownloadPathWithFileName, &SharesongPathWithFileName, &OfflinePathWithFileName})
        for (const QString& name : names) {
            const QString path = folder(name);
            if (QFile::exists(path)) {
                song->setSongURL(path);
                song->setStoreType(2);
                return true;
            }
        }
    return false;
}

QString OfflineFileManager::OfflinePathWithFileName(const QString& fileName)
{
    return MXCommonTools::offlineFilePath(fileName);
}

QString OfflineFileManager::DownloadPathWithFileName(const QString& fileName)
{
    return MXCommonTools::targetFilePath(fileName);
}

QString OfflineFileManager::SharesongPathWithFileName(const QString& fileName)
{
    // Passing the three values in one arg() call fills them in a single pass, so a file name that
    // contains %1 is not expanded again.
    return QStringLiteral("%1/%2/%3").arg(platform::AppHome::documentsPath(), kShareSongsMarker, fileName);
}
