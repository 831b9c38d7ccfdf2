/*
 * Computes the MD5 of a growing file on a helper thread: run() first hashes the bytes the file
 * held at the start, then takes queued blocks in order until finish() has closed the queue and it
 * is empty. m_lock guards the queue, its byte count and the closed flag; m_changed wakes both
 * sides. m_result is written by the helper thread and read once finish() has waited for that
 * thread.
 */
#include "download/BodyDigest.h"

#include "download/DownloadLog.h"
#include "foundation/Md5Digest.h"
#include "platform/KeptFile.h"

#include <QFile>

namespace {

constexpr qint64 kReadPiece = 1024 * 1024;

// The first `length` bytes of the file into the hash; false when the file holds fewer.
bool hashHeld(const QString& path, qint64 length, Md5Digest& md5)
{
    if (length <= 0)
        return true;
    QFile file;
    if (platform::KeptFile::openRegular(path, file) != platform::KeptFile::Found::File) {
        qCWarning(lcDownload) << "partial file not read for its digest:" << path;
        return false;
    }
    // Only the length held at the start is read: the file may already have grown, and those later
    // bytes arrive through the queue.
    while (length > 0) {
        const QByteArray piece = file.read(std::min(length, kReadPiece));
        if (piece.isEmpty()) {
            qCWarning(lcDownload) << "partial file ended before its" << length << "last held bytes:" << path;
            return false;
        }
        md5.addData(piece);
        length -= piece.size();
    }
    return true;
}

} // namespace

// The thread starts in the last member initialiser, so run() finds every other member constructed.
BodyDigest::BodyDigest(QString path, qint64 heldBytes, HelperThread& thread)
    : m_path(std::move(path))
    , m_held(heldBytes)
    , m_thread(thread)
    , m_hashing(thread.start([this] { run(); }))
{
}

BodyDigest::~BodyDigest() { finish(); }

void BodyDigest::push(Piece piece)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The limit is tested before the block is added, so the queue can pass 8 MiB by one block.
    m_changed.wait(hold, [this] { return m_waitingBytes < kMaxWaiting; });
    m_waitingBytes += piece.bytes.size();
    m_waiting.push_back(std::move(piece));
    m_changed.notify_all();
}

void BodyDigest::append(const char* data, qint64 length)
{
    if (length > 0)
        push({QByteArray(data, length), false});
}

void BodyDigest::append(QByteArray block)
{
    if (!block.isEmpty())
        push({std::move(block), false});
}

void BodyDigest::restart() { push({QByteArray(), true}); }

QByteArray BodyDigest::finish()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
        m_changed.notify_all();
    }
    m_thread.wait(m_hashing);
    return m_result;
}

void BodyDigest::run()
{
    Md5Digest md5;
    bool whole = hashHeld(m_path, m_held, md5);
    for (;;) {
        Piece piece;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [this] { return !m_waiting.empty() || m_closed; });
            // Empty here means closed as well; blocks queued before the close have all been
            // hashed.
            if (m_waiting.empty())
                break;
            piece = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_waitingBytes -= piece.bytes.size();
            m_changed.notify_all();
        }
        if (piece.restart) {
            md5.reset();
            // The digest no longer depends on the held bytes, so an earlier failure to read them
            // stops counting.
            whole = true;
        } else {
            md5.addData(piece.bytes);
        }
    }
    if (whole)
        m_result = md5.result();
}
