#pragma once

#include "download/HelperThread.h"

#include <QString>

#include <condition_variable>
#include <mutex>

// Brings a file that is being appended to onto the disk while the appending goes on: each time a
// stretch of kStretch more bytes has been written, a helper thread waits for the disk to hold
// what the file has so far. The disk's write cache takes a whole song in a few milliseconds but
// empties it only when a sync asks, so a single sync after the last byte waited for all of it;
// behind the transfer the final sync finds at most the last stretch to wait for. One sync runs at
// a time, so a slow disk is asked no more often than it answers.
//
// What is on the disk also leaves the page cache (dropBehind): a song is written once and not read
// back, and a file whose pages stayed cached took every new page from memory the machine had not
// touched lately, which cost the writing several times the copy itself; dropped, the next pages of
// the body reuse the ones just freed.
class SyncBehind {
public:
    static constexpr qint64 kStretch = 1024 * 1024;

    // fd: the descriptor of the file at path, open until stop() returns; end: its length now;
    // thread: where the syncs run until stop().
    SyncBehind(QString path, int fd, qint64 end, HelperThread& thread);
    ~SyncBehind();
    SyncBehind(const SyncBehind&) = delete;
    SyncBehind& operator=(const SyncBehind&) = delete;

    // The file's length after a write, or after it was emptied.
    void written(qint64 end);
    // The bytes of the file known to be on the disk.
    qint64 synced() const;
    // Ends the syncing once the sync under way returns. False when a sync failed: the error is
    // told only once, so a later sync of the file could report success over bytes that were lost.
    bool stop();

    // Lets the page cache drop the file's first `end` bytes (0: the whole file), written and
    // synced: clean pages go at once, and any still dirty are only started on their way to the
    // disk, never lost.
    static void dropBehind(int fd, const QString& path, qint64 end);

private:
    void run();
    bool due() const { return m_written - m_synced >= kStretch; }

    const QString m_path;
    const int m_fd;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    qint64 m_written;
    qint64 m_synced;
    int m_emptied = 0; // a sync of what the file held before it was emptied does not count
    bool m_stopping = false;
    bool m_failed = false;
    HelperThread& m_thread;
    const HelperThread::Ticket m_syncing;
};
