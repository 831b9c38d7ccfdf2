/*
 * Syncs a growing file from a helper thread while its writer goes on appending. written() records
 * the new length and wakes run() once a stretch is due; run() syncs without the lock, drops the
 * synced pages from the cache and then publishes how far the disk has caught up. m_lock guards the
 * counters and flags the two sides share.
 */
#include "download/SyncBehind.h"

#include "download/DownloadLog.h"
#include "platform/DiskSync.h"

#include <cstring>
#include <fcntl.h>
#include <utility>

SyncBehind::SyncBehind(QString path, int fd, qint64 end, HelperThread& thread)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_written(end)
    , m_synced(end)
    , m_thread(thread)
    , m_syncing(thread.start([this] { run(); }))
{
}

SyncBehind::~SyncBehind() { stop(); }

void SyncBehind::written(qint64 end)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (end < m_written) {
            // Emptied: what the file holds from now on is still to be synced.
            ++m_emptied;
            // Left at the old length, m_synced would exceed m_written, and no sync would fall due
            // until the file had outgrown that length by a stretch.
            m_synced = end;
        }
        m_written = end;
        if (!due())
            return;
    }
    m_changed.notify_one();
}

qint64 SyncBehind::synced() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_synced;
}

bool SyncBehind::stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.wait(m_syncing);
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_failed;
}

void SyncBehind::run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] { return m_stopping || due(); });
        if (m_stopping)
            return;
        // Both are read before unlocking: bytes appended during the sync do not count as synced,
        // and a changed m_emptied tells that end describes contents since discarded.
        const qint64 end = m_written;
        const int emptied = m_emptied;
        // The appending goes on meanwhile.
        hold.unlock();
        const bool synced = platform::DiskSync::descriptor(m_fd, m_path);
        if (synced)
            dropBehind(m_fd, m_path, end);
        hold.lock();
        if (!synced) {
            m_failed = true;
            return;
        }
        if (emptied == m_emptied)
            m_synced = std::max(m_synced, end);
    }
}

void SyncBehind::dropBehind(int fd, const QString& path, qint64 end)
{
    // posix_fadvise answers the error rather than setting errno.
    if (const int failed = ::posix_fadvise(fd, 0, off_t(end), POSIX_FADV_DONTNEED))
        qCDebug(lcDownload) << "written part of" << path << "left in the page cache:" << std::strerror(failed);
}
