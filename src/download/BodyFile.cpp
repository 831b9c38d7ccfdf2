#include "download/BodyFile.h"

#include "download/BodyDigest.h"
#include "download/DownloadLog.h"
#include "platform/DiskSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

BodyFile::BodyFile(QString path, HelperThread& syncThread)
    : m_path(std::move(path))
    , m_syncThread(syncThread)
{
}

BodyFile::~BodyFile()
{
    if (m_fd < 0)
        return;
    flush();
    // The syncing goes through the descriptor until it ends.
    m_behind.reset();
    ::close(m_fd);
}

bool BodyFile::open()
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return fail(errno);
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0)
        return fail(errno);
    m_written = end;
    m_block.reserve(kBlock);
    m_behind.emplace(m_path, m_fd, m_written, m_syncThread);
    return true;
}

bool BodyFile::fail(int error)
{
    if (m_errno == 0)
        m_errno = error;
    return false;
}

bool BodyFile::append(const char* data, qsizetype length)
{
    if (m_fd < 0 || m_errno != 0)
        return fail(EBADF);
    m_block.append(data, length);
    return m_block.size() < kBlock || writeBlock();
}

bool BodyFile::flush() { return m_errno == 0 && (m_block.isEmpty() || writeBlock()); }

bool BodyFile::writeBlock()
{
    if (m_fd < 0 || m_errno != 0)
        return fail(EBADF);
    const qint64 from = m_written;
    for (qsizetype done = 0; done < m_block.size();) {
        const ssize_t n = ::write(m_fd, m_block.constData() + done, size_t(m_block.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // What did reach the file stays there to resume from; the digest no longer tells it.
            m_block.clear();
            return fail(n < 0 ? errno : ENOSPC);
        }
        done += n;
        m_written += n;
    }
    startWriteback(from, m_written - from);
    noteWritten();
    if (m_digest)
        m_digest->append(std::exchange(m_block, QByteArray()));
    else
        m_block.clear();
    m_block.reserve(kBlock);
    return true;
}

// The finished file waits for the disk before it is placed; starting each block's write-back as
// it is written leaves that wait only the last block, instead of the whole file.
void BodyFile::startWriteback(qint64 from, qint64 length)
{
    if (::sync_file_range(m_fd, from, length, SYNC_FILE_RANGE_WRITE) != 0)
        qCDebug(lcDownload) << "write-back not started:" << std::strerror(errno);
}

bool BodyFile::empty()
{
    m_block.clear();
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return fail(m_fd < 0 ? EBADF : errno);
    m_written = 0;
    noteWritten();
    if (m_digest)
        m_digest->restart();
    return true;
}

void BodyFile::noteWritten()
{
    if (m_behind)
        m_behind->written(m_written);
}

bool BodyFile::syncToDisk()
{
    if (!flush())
        return false;
    // A sync behind that failed took the error with it: the file's own sync would not tell it.
    const bool behind = !m_behind || m_behind->stop();
    if (!platform::DiskSync::descriptor(m_fd, m_path))
        return false;
    SyncBehind::dropBehind(m_fd, m_path, 0);
    return behind;
}
