#pragma once

#include <QtGlobal>

// Conversions used when reading numbers from the service's records and replies.
class NumberUtil {
public:
    NumberUtil() = delete;

    // A file's size in bytes as a reply gives it. A value no 32-bit size can hold (a reply may give
    // -1 for a file it lacks) is taken as no size, which the download dialog shows as a quality not
    // offered: cast as it came, -1 was offered as a file of 4096.0 MB.
    static constexpr quint32 byteSizeFromReply(qint64 value)
    {
        return value < 0 || value > qint64(0xffffffffu) ? 0u : quint32(value);
    }

    static constexpr quint64 ushortToNSUInteger(quint16 value) { return value; }
    static constexpr bool charToBOOL(qint8 value) { return value != 0; }
};
