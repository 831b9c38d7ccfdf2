#include "playback/FileBuffer.h"

#include "platform/AppHome.h"
#include "playback/PlaybackLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cstring>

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
    if (!file->open() || file->write(m_buffer) != m_buffer.size()) {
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
    if (!m_spill && qint64(m_size) + length > m_bound && !spill()) {
        m_broken = true;
        return false;
    }
    if (m_spill) {
        if (!m_spill->seek(m_size) || m_spill->write(bytes, length) != length || !m_spill->flush()) {
            qCWarning(lcPlayback, "song file: bytes from %d not written: %s", m_size,
                      qPrintable(m_spill->errorString()));
            m_broken = true;
            return false;
        }
    } else {
        // Grown by hand, so that the memory taken never passes the bound.
        const qint64 needed = qint64(m_size) + length;
        if (m_buffer.capacity() < needed)
            m_buffer.reserve(qsizetype(std::min<qint64>(m_bound, std::max<qint64>(2 * needed, 64 * 1024))));
        m_buffer.append(bytes, length);
    }
    m_size += length;
    return true;
}

int FileBuffer::getBytes(char* destination, int capacity)
{
    const int left = m_size - m_playOffset;
    if (left < 1 || capacity < 1)
        return 0;
    int n = std::min(capacity, left);
    if (m_spill) {
        if (!m_spill->seek(m_playOffset))
            return 0;
        n = int(m_spill->read(destination, n));
        if (n <= 0)
            return 0;
    } else {
        std::memcpy(destination, m_buffer.constData() + m_playOffset, size_t(n));
    }
    m_playOffset += n;
    return n;
}

bool FileBuffer::seek(double pos)
{
    if (!isNewPosValide(pos))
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
    if (m_spill) {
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

void FileBuffer::innerResetBuffer()
{
    m_buffer = QByteArray();
    m_spill.reset();
    m_size = 0;
    m_broken = false;
}
