/*
 * Holds a growing byte stream in one of three stores: memory, a temporary file, or a sliding
 * window in memory when no file takes the bytes. appendData picks the store and moves from one to
 * the next; getBytes reads from whichever is in use. Sizes and positions are offsets in the song,
 * not in the store: m_playOffset is the next byte to read, m_size the end of what was received,
 * and m_base maps them to m_buffer. A window stays a window until innerResetBuffer clears the
 * state.
 */
#include "playback/FileBuffer.h"

#include "platform/AppHome.h"
#include "playback/PlaybackLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {
std::atomic<int> g_memoryBound{FileBuffer::kDefaultMemoryBound};
} // namespace

void FileBuffer::setMemoryBound(int bytes) { g_memoryBound = bytes > 0 ? bytes : kDefaultMemoryBound; }

FileBuffer::FileBuffer()
    : m_bound(g_memoryBound)
{
}

FileBuffer::~FileBuffer() = default;
FileBuffer::FileBuffer(FileBuffer&&) noexcept = default;
FileBuffer& FileBuffer::operator=(FileBuffer&&) noexcept = default;

void FileBuffer::resetWithCapacity(int n)
{
    innerResetBuffer();
    // A bound changed since construction takes effect here, while reset() keeps the one the buffer
    // has.
    m_bound = g_memoryBound;
    // The expected length comes from the network: memory is reserved up to the bound only.
    m_buffer.reserve(std::clamp(n, 0, m_bound));
    m_bufferLen = n;
    m_playOffset = 0;
}

void FileBuffer::reset()
{
    innerResetBuffer();
    m_buffer.reserve(std::min(4 * 1024 * 1024, m_bound));
}

// The bytes held so far move to a temporary file, which takes every later byte.
bool FileBuffer::spill()
{
    QDir().mkpath(platform::AppHome::cachesPath());
    auto file = std::make_unique<QTemporaryFile>(platform::AppHome::cachesPath() + QStringLiteral("/stream-XXXXXX"));
    // The flush makes a full disk show now, while m_buffer still holds every byte; m_spill is set
    // only after that, so a failure leaves the buffer as it was.
    if (!file->open() || file->write(m_buffer) != m_buffer.size() || !file->flush()) {
        qCWarning(lcPlayback, "song beyond %d bytes: no file to hold it: %s", m_bound, qPrintable(file->errorString()));
        return false;
    }
    m_spill = std::move(file);
    m_buffer = QByteArray();
    return true;
}

bool FileBuffer::appendData(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return true;
    if (m_broken)
        return false;
    if (m_window)
        return appendToWindow(bytes, length);
    // With a bound of 100 and 90 bytes held, a piece of 10 stays in memory and one of 11 spills.
    // The sum is taken in 64 bits so that it cannot overflow.
    if (!m_spill && qint64(m_size) + length > m_bound && !spill()) {
        qCWarning(lcPlayback, "song beyond %d bytes: it goes on in memory from where it is read", m_bound);
        m_window = true;
        return appendToWindow(bytes, length);
    }
    if (m_spill) {
        // Reads move the same file position, so each write first seeks to the end. The flush lets
        // code that opens the file by name see the bytes.
        if (!m_spill->seek(m_size) || m_spill->write(bytes, length) != length || !m_spill->flush()) {
            qCWarning(lcPlayback, "song file: bytes from %d not written: %s", m_size,
                      qPrintable(m_spill->errorString()));
            // With a bound of 100, 500 bytes in the file and the read position at 300, the window
            // keeps 300 to 399 and m_size falls to 400. The piece belongs at 500, so it is refused
            // rather than placed at 400.
            const int pieceStart = m_size;
            if (!holdFromReadPosition()) {
                m_broken = true;
                return false;
            }
            // A window that could not take every byte of the file ends before this piece.
            return m_size == pieceStart && appendToWindow(bytes, length);
        }
        m_size += length;
        return true;
    }
    appendToMemory(bytes, length);
    return true;
}

// The file failed: the bytes not yet read move from it into memory, as many as the bound holds,
// and the file goes.
bool FileBuffer::holdFromReadPosition()
{
    // reset() leaves the read position alone, so it can lie past m_size; the clamp keeps the count
    // from going negative.
    const int from = std::clamp(m_playOffset, 0, m_size);
    const int count = std::min(m_size - from, m_bound);
    QByteArray held(count, Qt::Uninitialized);
    // Read through a file of its own: the failed one still holds the piece it could not write.
    QFile written(m_spill->fileName());
    if (!written.open(QIODevice::ReadOnly) || !written.seek(from) || written.read(held.data(), count) != count) {
        qCWarning(lcPlayback, "song file: bytes from %d not read back: %s", from, qPrintable(written.errorString()));
        return false;
    }
    qCWarning(lcPlayback, "song file failed: the song goes on in memory from byte %d, %d bytes held", from, count);
    // Only after the read back succeeded, since destroying the temporary file object deletes the
    // file.
    m_spill.reset();
    m_buffer = std::move(held);
    m_base = from;
    m_size = from + count;
    m_window = true;
    return true;
}

// The bytes already read leave the window when a piece would take it past the bound.
bool FileBuffer::appendToWindow(const char* bytes, int length)
{
    // With a bound of 100, bytes 0 to 89 held and 30 read, a piece of 20 would make 110. Dropping
    // the 30 moves m_base to 30, and 60 + 20 fits. m_size stays, being a song offset.
    if (qint64(m_size - m_base) + length > m_bound) {
        const int read = m_playOffset - m_base;
        if (read > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + read, size_t(m_buffer.size() - read));
            m_buffer.truncate(m_buffer.size() - read);
            m_base = m_playOffset;
        }
        if (qint64(m_size - m_base) + length > m_bound)
            return false;
    }
    appendToMemory(bytes, length);
    return true;
}

void FileBuffer::appendToMemory(const char* bytes, int length)
{
    // Grown by hand, so that the memory taken never passes the bound.
    const qint64 needed = qint64(m_size - m_base) + length;
    // Doubling keeps reallocations rare: 20 KiB needed reserves 64 KiB, 40 KiB reserves 80 KiB,
    // and the bound caps the rest. Callers have already checked that the needed bytes fit the
    // bound.
    if (m_buffer.capacity() < needed)
        m_buffer.reserve(qsizetype(std::min<qint64>(m_bound, std::max<qint64>(2 * needed, 64 * 1024))));
    m_buffer.append(bytes, length);
    m_size += length;
}

int FileBuffer::roomLeft() const
{
    // Only unread bytes count, because appendToWindow drops the read ones: bound 100, received 90,
    // read 30 leaves 40.
    return m_window ? m_bound - (m_size - m_playOffset) : std::numeric_limits<int>::max();
}

void FileBuffer::restartAt(int pos)
{
    m_spill.reset();
    m_buffer.truncate(0);
    // Equal offsets make an empty window at pos. The expected length stays, so the end of the song
    // is still judged against the whole.
    m_base = m_size = m_playOffset = std::max(pos, 0);
    m_window = true;
    m_broken = false;
}

int FileBuffer::getBytes(char* destination, int capacity)
{
    const int left = m_size - m_playOffset;
    if (left < 1 || capacity < 1)
        return 0;
    int n = std::min(capacity, left);
    if (m_spill) {
        // An append leaves the file position at the end, so it is set again before each read.
        if (!m_spill->seek(m_playOffset))
            return 0;
        n = int(m_spill->read(destination, n));
        if (n <= 0)
            return 0;
    } else {
        // The song offset becomes an index: with m_base 30 and the read position 45, copying
        // starts at index 15.
        std::memcpy(destination, m_buffer.constData() + (m_playOffset - m_base), size_t(n));
    }
    m_playOffset += n;
    return n;
}

bool FileBuffer::seek(double pos)
{
    // Bytes before m_base have left memory, so a window cannot go back to them.
    if (!isNewPosValide(pos) || (m_base > 0 && pos < m_base))
        return false;
    m_playOffset = std::clamp(int(pos), 0, std::max(m_bufferLen, 0));
    return true;
}

bool FileBuffer::isNewPosValide(double pos) const { return pos <= double(m_size); }

bool FileBuffer::hasInDecodeData() const { return quint32(m_playOffset) < quint32(m_size); }

bool FileBuffer::isPlayDone() const { return m_playOffset == m_bufferLen; }

bool FileBuffer::isBufferFilled() const { return m_size == m_bufferLen; }

int FileBuffer::bufferedLength() const { return m_size; }

int FileBuffer::bufferTotalLength() const { return m_bufferLen; }

bool FileBuffer::writeToFile(const QString& path) const
{
    if (m_window) {
        qCWarning(lcPlayback, "buffer not written to %s: only part of the song is held", qPrintable(path));
        return false;
    }
    if (m_spill) {
        // QFile::copy does not overwrite an existing file.
        QFile::remove(path);
        if (QFile::copy(m_spill->fileName(), path))
            return true;
        qCWarning(lcPlayback, "buffer not copied to %s", qPrintable(path));
        return false;
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(m_buffer) == m_buffer.size())
        return true;
    qCWarning(lcPlayback, "buffer not written to %s: %s", qPrintable(path), qPrintable(f.errorString()));
    return false;
}

// Leaves the expected length and the read position to the caller; resetWithCapacity sets both
// afterwards.
void FileBuffer::innerResetBuffer()
{
    m_buffer = QByteArray();
    m_spill.reset();
    m_size = 0;
    m_base = 0;
    m_window = false;
    m_broken = false;
}
