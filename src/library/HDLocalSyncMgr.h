#pragma once

#include "library/MusicInfo.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// Mirrors the device's music library into the all-music table (origin 0) and into the
// application's dictionary of device songs. A request deletes the device rows and reads the
// library on the calling thread; a writer thread then inserts the rows in one transaction.
// Notifications: "ipod_music_synch_finish" (or "ipod_music_synchfinish_for_playView") when the
// library was read, "ipod_syn_end" for a request while the writer runs, and
// "ipod_music_synch_data_already_to_db" on the main thread when the rows are written.
// The application's end stops an import between two songs, whichever thread runs it.
class HDLocalSyncMgr {
public:
    static std::shared_ptr<HDLocalSyncMgr> localSyncMgr();
    ~HDLocalSyncMgr();

    void startSyncIpodInfo();
    // Reads the library into the import's list and the dictionary; false, with neither touched and
    // nothing posted, when the imports were stopped before the read's end.
    bool syncIpodMusic();
    // Refills the application's dictionary of device songs alone (not the import's list, not the
    // table, no user action, no pause in the background). The records carry the artist as the
    // library gives it, "Unknown Artist" included, the song name, duration, album, URL (as
    // fileURL) and display title.
    void fillMusicList();
    void startMusicsToDBThread();
    void cancelMusicsToDB() { m_cancel = true; }
    void insertMusicToDBInMainThread(const MusicInfoPtr& music);
    // [song path, list name]: adds a device-library song to a device play list.
    void insertPlayListToDBInMainThread(const QStringList& pathAndList);

    bool isSynching() const { return m_isSyncing; }
    bool isMusicListUpdating() const { return m_isMusicListUpdating; }
    bool isWriterRunning();
    // Blocks until a running writer has finished; for shutdown and tests.
    void waitForWriter();

    // The application's end: the import under way stops between two songs (its read and its
    // pause in the background end; its writer keeps the rows it wrote and leaves out the check
    // after the import, a second read of the whole library), and no import starts until
    // openImports(). Safe from any thread, also while a read holds the import's lock.
    void stopImports();
    // Imports may start again: the application's start, after an earlier end in this process.
    void openImports();
    // Stopped by stopImports(): a read of the music folder for other ends (a count of its songs)
    // stops with it.
    std::stop_token importStop() const;

    // Replaces the device rows with those of the songs in one transaction, stopping early on a
    // cancel or a stop; the rows inserted before it are kept.
    static void writeDeviceSongs(const QList<MusicInfoPtr>& songs, const std::atomic<bool>* cancel = nullptr,
                                 std::stop_token stop = {});

    // The user action log records each import here once a later area installs it.
    static void setImportActionRecorder(std::function<void()> recorder);

private:
    friend class platform::SharedInstance<HDLocalSyncMgr, HDLocalSyncMgr>;
    HDLocalSyncMgr() = default;
    void musicsToDBThreadProc();
    static void postEnd();
    // An import stopped before its songs were written ends here, back to idle.
    void endStoppedImport();

    QList<MusicInfoPtr> m_ipodMusics;
    std::thread m_writer;
    bool m_writerRunning = false; // guarded by m_threadLock
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_isSyncing{false};
    std::atomic<bool> m_isMusicListUpdating{false};
    QMutex m_threadLock;
    mutable std::mutex m_stopLock; // guards m_stop (not the import's lock, which a read holds)
    std::stop_source m_stop;
};
