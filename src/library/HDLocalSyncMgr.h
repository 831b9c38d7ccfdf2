#pragma once

#include "library/MusicInfo.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <thread>

// Mirrors the device's music library into the all-music table (origin 0) and into the
// application's dictionary of device songs. A request deletes the device rows and reads the
// library on the calling thread; a writer thread then inserts the rows in one transaction.
// Notifications: "ipod_music_synch_finish" (or "ipod_music_synchfinish_for_playView") when the
// library was read, "ipod_syn_end" for a request while the writer runs, and
// "ipod_music_synch_data_already_to_db" on the main thread when the rows are written.
class HDLocalSyncMgr {
public:
    static std::shared_ptr<HDLocalSyncMgr> localSyncMgr();
    ~HDLocalSyncMgr();

    void startSyncIpodInfo();
    void syncIpodMusic();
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

    // Replaces the device rows with those of the songs in one transaction, stopping early on a
    // cancel.
    static void writeDeviceSongs(const QList<MusicInfoPtr>& songs, const std::atomic<bool>* cancel = nullptr);

    // The user action log records each import here once a later area installs it.
    static void setImportActionRecorder(std::function<void()> recorder);

private:
    friend class platform::SharedInstance<HDLocalSyncMgr, HDLocalSyncMgr>;
    HDLocalSyncMgr() = default;
    void musicsToDBThreadProc();
    static void postEnd();

    QList<MusicInfoPtr> m_ipodMusics;
    std::thread m_writer;
    bool m_writerRunning = false; // guarded by m_threadLock
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_isSyncing{false};
    std::atomic<bool> m_isMusicListUpdating{false};
    QMutex m_threadLock;
};
