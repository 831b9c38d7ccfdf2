/*
 * Places received bytes in a segment's buffer by file offset. With startIndex 5000 and
 * segmentLength 1000, 300 bytes at offset 5900 keep their first 100.
 */
#include "download/DownSegment.h"

#include <algorithm>

int DownSegment::put(qint64 fileOffset, const char* data, int length)
{
    const qint64 at = fileOffset - startIndex;
    const qint64 room = qint64(qMin(segmentLength, kSize)) - at;
    if (!data || length <= 0 || at < 0 || room <= 0)
        return 0;
    const int n = int(std::min<qint64>(length, room));
    if (m_buffer.size() < kSize)
        m_buffer.resize(kSize, '\0');
    std::copy(data, data + n, m_buffer.begin() + at);
    return n;
}
