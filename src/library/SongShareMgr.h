#pragma once

#include "library/MusicInfo.h"
#include "library/WebFileResourceDelegate.h"

#include <QMap>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class SqliteConnection;
namespace platform {
class FolderWatch;
template <typename Base, typename Default> class SharedInstance;
}

// Owns the shared-songs folder "Documents/ShareSongs": a dictionary of its song files, subfolders
// included (full path to record), a watcher thread (inotify on the folder and its subfolders)
// that rescans the folder about 3 s after the last change, and the mirror of the songs in the
// all-music table (origin 1), rebuilt in one transaction.
// Posts "share_song_dir_change" on the scan thread after each completed rescan.
class SongShareMgr : public WebFileResourceDelegate {
public:
    static constexpr int kQuietSeconds = 3;
    // The folder below the application home; a song whose path contains it is a shared song.
    static inline const QString kShareSongsFolder = QStringLiteral("Documents/ShareSongs");

    // The manager, created on first use.
    static std::shared_ptr<SongShareMgr> songShareMgr();
    // Stops the watcher and drops the manager; for shutdown and tests.
    static void shutdown();

    ~SongShareMgr() override;

    // A snapshot of the published dictionary.
    QMap<QString, MusicInfoPtr> shareSongs();
    void deleteSong(const QString& path);
    void setIsDeletingFileByPrograme(bool deleting) { m_isDeletingFileByPrograme = deleting; }
    bool isDeletingFileByPrograme() const { return m_isDeletingFileByPrograme; }
    int shareSongsCount();
    bool isSync() const { return m_isSync; }
    static QString songShareDirPath();
    static bool isSupportFile(const QString& path);
    static MusicInfoPtr tokenFileInfo(const QString& path);

    // Free space of the home's file system in gigabytes.
    double freeDiskSpace() const;

    // The shared-songs table's name in the settings; "ShareSong" when none is stored.
    static QString sharesongTableName();
    // Rescans the whole folder at once, publishes and mirrors the songs, then posts
    // "share_song_scan_completed" (on the calling thread).
    void scanShareSong();
    // Puts the record of a song file into the working dictionary; the next scan publishes it.
    void addNewShareSong(const QString& path);
    // Copies the file into the folder under the name. False when nothing was copied: a name that
    // is not a plain file name, a file of that name already there, or a failed copy.
    static bool copyFileToShareDir(const QString& name, const QString& srcPath);
    // Inserts the song's row (origin 1) as a statement of its own.
    static bool shareSongToAllMusicDB(const MusicInfoPtr& song);
    // Removes, by name, the shared-songs rows of every song in the working dictionary.
    void deleteAllShareSongFromAllMusicDB();

    bool implementsUpload() const override { return true; }
    // Moves the uploaded file into the folder under its name; a name that would leave the folder
    // is refused and the upload dropped.
    void newFileDidUpload(const QString& fileName, const QString& tempPath) override;

    // Stand-ins for the platform's disk figures and the user action counter.
    static void setFreeDiskSpaceProbe(std::function<double()> gigabytes);
    static void setActionCounter(std::function<void(int)> counter);

private:
    friend class platform::SharedInstance<SongShareMgr, SongShareMgr>;
    SongShareMgr();
    void createShareDir();
    void loadShareSongFromAllMusic();
    void copyShareSongs();
    void monitorShareDir();
    void onChangeSeen();
    void scanThreadProc();
    void onshareDirChange(quint64 generation);
    bool changedSince(quint64 generation);
    void scanShareDir(quint64 generation);
    // The song files of the folder and its subfolders; the walk ends early once stop() is true.
    static QMap<QString, MusicInfoPtr> songFilesOfFolder(const std::function<bool()>& stop);
    bool allShareSongToAllMusicDB();

    QMutex m_workLock; // guards m_shareSongs
    QMap<QString, MusicInfoPtr> m_shareSongs;
    QMutex m_copyLock; // guards m_shareSongsCopy
    QMap<QString, MusicInfoPtr> m_shareSongsCopy;

    std::atomic<bool> m_isDeletingFileByPrograme{false};
    std::atomic<bool> m_isSync{false};

    QMutex m_timeIncLock; // guards the three fields below and the scan thread object
    int m_timeInc = 0;
    quint64 m_generation = 0; // counts changes; a rescan stops when it moves on
    bool m_scanRunning = false;
    std::thread m_scanThread;

    std::atomic<bool> m_stopping{false};
    std::stop_source m_stop; // asked with m_stopping: ends the scan's quiet-second pauses at once
    int m_stopFd = -1;
    std::unique_ptr<platform::FolderWatch> m_watch;
    std::thread m_watcher;
};
