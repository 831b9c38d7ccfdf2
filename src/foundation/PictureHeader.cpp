#include "foundation/PictureHeader.h"

namespace {

int byteAt(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint32(byteAt(bytes, at + i));
    return value;
}

} // namespace

bool PictureHeader::isInterlacedPng(const QByteArray& head)
{
    // Signature (8), the first chunk's length and type "IHDR" (8), width, height (8), bit depth,
    // colour type, compression, filter, and at byte 28 the interlace method.
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    return head.size() > 28 && head.startsWith(kSignature) && head.mid(12, 4) == "IHDR" && head.at(28) != 0;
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
