#pragma once

#include "download/OfflineFileItem.h"
#include "library/MusicInfo.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

// The table from a song's file name to the one file on the device that several download tasks
// may share, found in the download folder, the shared-songs folder or the offline-list folder,
// so that such a song is not fetched again. The download manager asks it whether a file name is
// held and tells it about moved, finished and deleted files; a rescan of the shared-songs folder
// ("share_song_dir_change") brings back files that appeared there and lets go of files that left.
//
// Locks: m_operationLock guards both tables and is held around every change of an item's path;
// an item's own lock comes after it.
class OfflineFileManager {
public:
    // Answers of modifySong.
    enum { Modified = 100, NotHeld = 101 };

    static std::shared_ptr<OfflineFileManager> defaultManager();
    // Drops the instance (tests, shutdown).
    static void resetInstance();

    OfflineFileManager();
    ~OfflineFileManager();
    OfflineFileManager(const OfflineFileManager&) = delete;
    OfflineFileManager& operator=(const OfflineFileManager&) = delete;

    // The path of the held file for the song file name, or null.
    QString isLocalTaskHasOffline(const QString& fileName) const;
    // The download manager moved the held file to path: Modified, or NotHeld for a name the
    // table does not hold.
    int modifySong(const QString& fileName, const QString& path);
    // The task's song now lies at its songURL.
    void localTaskDidFinish(const DownTaskPtr& task);
    void localTaskDidDelete(const DownTaskPtr& task);
    // After a rescan of the shared-songs folder; shareSongs is its snapshot keyed by file path.
    void shareSongsDirChanged(const QMap<QString, MusicInfoPtr>& shareSongs);

    // The task shares the file of its song, found now or later.
    void saveTask(const DownTaskPtr& task);
    // The task no longer shares its file; with deleteFile, the last task's going removes the item
    // and, for a file of the offline list, the file and its library rows.
    void deleteTask(const DownTaskPtr& task, bool needDeleteFileIfNoTask);
    void deleteFileAtPath(const QString& path, const QString& fileName);
    QString OfflineFilePathForTask(const DownTaskPtr& task) const;

    // Whether the song's file already lies in one of the three folders, trying the song's kind
    // and the better ones; when so, the song becomes a local song at that path.
    static bool isAreadyOffline(const SongInfoPtr& song);
    static QString OfflinePathWithFileName(const QString& fileName);
    static QString DownloadPathWithFileName(const QString& fileName);
    static QString SharesongPathWithFileName(const QString& fileName);

private:
    static QString fileNameOf(const DownTaskPtr& task);
    // m_operationLock held.
    OfflineFileItemPtr itemFor(const QString& fileName) const;

    mutable QMutex m_operationLock;
    QHash<QString, OfflineFileItemPtr> m_fileDictionary;
    // The items whose file lies in the shared-songs folder.
    QHash<QString, OfflineFileItemPtr> m_shareSongPartDictionary;
};
