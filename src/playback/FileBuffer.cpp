#include "playback/FileBuffer.h"

#include "playback/PlaybackLog.h"

#include <QFile>

#include <algorithm>
#include <cstring>

void FileBuffer::resetWithCapacity(int n)
{
    // The expected length comes from the network: memory is reserved up to a bound only.
    constexpr int kMaxReserve = 64 * 1024 * 1024;
    m_buffer = QByteArray();
    m_buffer.reserve(std::clamp(n, 0, kMaxReserve));
    m_bufferLen = n;
    m_playOffset = 0;
}

void FileBuffer::reset()
{
    m_buffer = QByteArray();
    m_buffer.reserve(4 * 1024 * 1024);
}

void FileBuffer::appendData(const char* bytes, int length)
{
    if (bytes && length > 0)
        m_buffer.append(bytes, length);
}

int FileBuffer::getBytes(char* destination, int capacity)
{
    const int left = int(m_buffer.size()) - m_playOffset;
    if (left < 1 || capacity < 1)
        return 0;
    const int n = std::min(capacity, left);
    std::memcpy(destination, m_buffer.constData() + m_playOffset, size_t(n));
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

bool FileBuffer::isNewPosValide(double pos) const { return pos <= double(m_buffer.size()); }

bool FileBuffer::hasInDecodeData() const { return quint32(m_playOffset) < quint32(m_buffer.size()); }

bool FileBuffer::isPlayDone() const { return m_playOffset == m_bufferLen; }

bool FileBuffer::isBufferFilled() const { return m_buffer.size() == m_bufferLen; }

int FileBuffer::bufferedLength() const { return int(m_buffer.size()); }

int FileBuffer::bufferTotalLength() const { return m_bufferLen; }

bool FileBuffer::writeToFile(const QString& path) const
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(m_buffer) == m_buffer.size())
        return true;
    qCWarning(lcPlayback, "buffer not written to %s: %s", qPrintable(path), qPrintable(f.errorString()));
    return false;
}

void FileBuffer::innerResetBuffer() { m_buffer = QByteArray(); }
