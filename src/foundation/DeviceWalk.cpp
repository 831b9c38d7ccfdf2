/*
 * Serves bytes from one buffered block, with m_at marking the next unread byte. When m_at reaches
 * the block's end, refill replaces the block, so the device itself usually stands ahead of the
 * walk.
 */
#include "foundation/DeviceWalk.h"

#include <QIODevice>

#include <cstring>

namespace {

constexpr qint64 kReadBlockBytes = 64 * 1024;

} // namespace

DeviceWalk::DeviceWalk(QIODevice& device)
    : m_device(device)
{
}

bool DeviceWalk::refill()
{
    m_block = m_device.read(kReadBlockBytes);
    m_at = 0;
    return !m_block.isEmpty();
}

int DeviceWalk::next()
{
    if (m_at == m_block.size() && !refill())
        return -1;
    // The cast keeps a byte 0xFF at 255, distinct from the -1 that marks the end.
    return static_cast<unsigned char>(m_block.at(m_at++));
}

QByteArray DeviceWalk::take(qsizetype count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        if (m_at == m_block.size() && !refill())
            break;
        const qsizetype n = qMin(count - bytes.size(), m_block.size() - m_at);
        bytes.append(m_block.constData() + m_at, n);
        m_at += n;
    }
    return bytes;
}

bool DeviceWalk::skip(qint64 count)
{
    // Buffered bytes are used up first because the device already stands past them. With 30 left,
    // skip(100) moves m_at by 30 and the device by 70.
    const qint64 buffered = qMin<qint64>(count, m_block.size() - m_at);
    m_at += qsizetype(buffered);
    count -= buffered;
    if (count == 0)
        return true;
    // What lies beyond the block is passed over by the device: a seek where it can.
    return m_device.skip(count) == count;
}

bool DeviceWalk::skipPast(char value)
{
    for (;;) {
        if (m_at == m_block.size() && !refill())
            return false;
        const char* from = m_block.constData() + m_at;
        const void* found = std::memchr(from, value, size_t(m_block.size() - m_at));
        if (found) {
            // The extra 1 steps over the found byte itself.
            m_at += static_cast<const char*>(found) - from + 1;
            return true;
        }
        m_at = m_block.size();
    }
}
