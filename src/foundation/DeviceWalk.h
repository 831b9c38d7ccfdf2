#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtGlobal>

// Reads a device forward a block at a time for a walk over a file's structure (a JPEG's segments,
// a PNG's chunks): bytes one by one or a few at once, and long runs skipped or searched without
// being copied. The walk's work is that of the blocks it reads. The device is read from its
// position on. One thread.
class DeviceWalk {
public:
    explicit DeviceWalk(QIODevice& device);

    // What walk gives over the device's bytes from its position on; a device that can seek is
    // put back where it stood, for the reader that comes after the walk.
    template <typename Walk> static auto fromPosition(QIODevice& device, Walk walk)
    {
        const qint64 start = device.pos();
        DeviceWalk bytes(device);
        const auto result = walk(bytes);
        if (!device.isSequential())
            device.seek(start);
        return result;
    }

    // The next byte, -1 at the data's end.
    int next();
    // The next count bytes; fewer at the data's end.
    QByteArray take(qsizetype count);
    // Passes over count bytes: false when the data ends first.
    bool skip(qint64 count);
    // Passes over the bytes up to and including the next one of the given value: false when the
    // data ends first.
    bool skipPast(char value);

private:
    bool refill();

    QIODevice& m_device;
    QByteArray m_block;
    qsizetype m_at = 0;
};
