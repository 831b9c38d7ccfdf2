#include "foundation/PictureHeader.h"

#include <QList>

namespace {

// A JPEG coefficient takes two bytes; a block holds 8 × 8 of them.
constexpr qint64 kBlockBytes = 64 * 2;

int byteAt(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }

int bigEndian16(const QByteArray& bytes, qsizetype at) { return (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1); }

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint32(byteAt(bytes, at + i));
    return value;
}

qint64 roundUp(qint64 value, qint64 step) { return (value + step - 1) / step * step; }

struct Component {
    int horizontal = 1;
    int vertical = 1;
};

// The frame header's marker: SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveMarker(int marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

// The coefficients of every component, each padded to whole blocks of its sampling, as libjpeg
// allocates them for a progressive picture.
qint64 coefficientBytes(const QSize& size, const QList<Component>& components)
{
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Component& c : components) {
        maxHorizontal = qMax(maxHorizontal, c.horizontal);
        maxVertical = qMax(maxVertical, c.vertical);
    }
    qint64 bytes = 0;
    for (const Component& c : components) {
        const qint64 blocksWide = (qint64(size.width()) * c.horizontal + maxHorizontal * 8 - 1) / (maxHorizontal * 8);
        const qint64 blocksHigh = (qint64(size.height()) * c.vertical + maxVertical * 8 - 1) / (maxVertical * 8);
        bytes += roundUp(blocksWide, c.horizontal) * roundUp(blocksHigh, c.vertical) * kBlockBytes;
    }
    return bytes;
}

qint64 worstCase(const QSize& size) { return coefficientBytes(size, {Component(), Component(), Component()}); }

} // namespace

bool PictureHeader::isInterlacedPng(const QByteArray& head)
{
    // Signature (8), the first chunk's length and type "IHDR" (8), width, height (8), bit depth,
    // colour type, compression, filter, and at byte 28 the interlace method.
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    return head.size() > 28 && head.startsWith(kSignature) && head.mid(12, 4) == "IHDR" && head.at(28) != 0;
}

qint64 PictureHeader::progressiveJpegBytes(const QByteArray& head, const QSize& size)
{
    if (head.size() < 4 || byteAt(head, 0) != 0xFF || byteAt(head, 1) != 0xD8)
        return 0;
    qsizetype at = 2;
    while (at + 4 <= head.size()) {
        if (byteAt(head, at) != 0xFF)
            return worstCase(size); // the markers lose their order: no frame header to go by
        const int marker = byteAt(head, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // a scan or the end before any frame header
            return worstCase(size);
        const int length = bigEndian16(head, at + 2);
        if (isFrameMarker(marker)) {
            if (!isProgressiveMarker(marker))
                return 0;
            // Length (2), precision, height (2), width (2), component count, then three bytes
            // per component: its id, its sampling (horizontal << 4 | vertical) and its table.
            const qsizetype count = at + 9 < head.size() ? byteAt(head, at + 9) : 0;
            if (count == 0 || at + 10 + 3 * count > head.size())
                return worstCase(size);
            QList<Component> components;
            for (qsizetype i = 0; i < count; ++i) {
                const int sampling = byteAt(head, at + 11 + 3 * i);
                components.append({qMax(1, sampling >> 4), qMax(1, sampling & 0x0F)});
            }
            const QSize frame(bigEndian16(head, at + 7), bigEndian16(head, at + 5));
            return coefficientBytes(frame.isEmpty() ? size : frame, components);
        }
        at += 2 + length;
    }
    return worstCase(size);
}

qint64 PictureHeader::bmpBytes(const QByteArray& head)
{
    // File header: "BM", the file's size, two reserved words and at byte 10 where the pixels
    // begin; then the bitmap header's size, and the picture's width, height and depth, 16 bits
    // each in the oldest header of 12 bytes, else 32 bits for the sides and 16 for the depth,
    // followed by the compression and the size of the compressed pixels.
    constexpr int kCoreHeader = 12;
    if (head.size() < 30 || !head.startsWith("BM"))
        return 0;
    const qint64 pixelsAt = littleEndian(head, 10, 4);
    const quint32 headerBytes = littleEndian(head, 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    qint64 depth = 0;
    if (headerBytes == kCoreHeader) {
        width = littleEndian(head, 18, 2);
        height = littleEndian(head, 20, 2);
        depth = littleEndian(head, 24, 2);
    } else {
        if (head.size() < 38)
            return 0;
        width = qint32(littleEndian(head, 18, 4));
        height = qAbs(qint64(qint32(littleEndian(head, 22, 4))));
        depth = littleEndian(head, 28, 2);
        const quint32 compression = littleEndian(head, 30, 4);
        // Run-length pixels (1, 2) take what their size tells; plain ones (0, or 3 and 6 with
        // their channels' masks) a padded row each.
        if (compression == 1 || compression == 2)
            return pixelsAt + littleEndian(head, 34, 4);
        if (compression != 0 && compression != 3 && compression != 6)
            return 0;
    }
    const qint64 rowBytes = (qMax<qint64>(width, 0) * depth + 31) / 32 * 4;
    return pixelsAt + rowBytes * height;
}
