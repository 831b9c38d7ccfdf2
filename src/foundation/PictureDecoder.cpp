#include "foundation/PictureDecoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/JpegDecoder.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureHeader.h"
#include "foundation/PictureScaler.h"
#include "platform/MainThread.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// isPicture() decodes at this size: the whole picture is read, its pixels are not kept.
constexpr int kProbeSide = 16;
// What the reader and the scaling hold beside the pixels counted: the inflate and row buffers,
// the scaling's tables.
constexpr qint64 kReaderBytes = 2 * 1024 * 1024;
// Blocks from this size on are mapped on their own, and the free memory a thread's heap keeps
// at its end (see raiseWalls()).
constexpr int kOwnMappingBytes = 1024 * 1024;
constexpr int kKeptFreeBytes = 8 * 1024 * 1024;

QSize largestShown() { return {PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide}; }

qint64 area(const QSize& size) { return qint64(size.width()) * size.height(); }

// What became of a decode: a refused picture is refused for good, so a kept one is dropped; a
// decode that was not run (the application is ending) says nothing of the picture.
struct Decoded {
    QImage image;
    bool refused = false;
};

Decoded refusedPicture() { return {QImage(), true}; }

// Walls that stand for every decode of the process, raised before the first picture decodes.
// Qt's limit for what an image reader allocates stands behind the count, for every format and
// for a picture nested in another: the largest picture taken at 32 bits a pixel, as Qt reckons
// a picture of fewer bits before it reads it. And a block of a megabyte or more gets a mapping of its own,
// given back to the system when it is freed: glibc otherwise keeps freed blocks of up to 32 MiB
// in the arena of the thread that freed them, and each thread of the global pool has an arena,
// so every thread that once decoded a large picture would keep its memory for good. A heap
// still keeps some free memory at its end: given back at once, the bands of a picture's
// scaling would take fresh pages, and their faults, again at every band.
void raiseWalls()
{
    QImageReader::setAllocationLimit(int(PictureDecoder::kMaxPixels * 4 / (1024 * 1024)));
#ifdef __GLIBC__
    if (mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) != 1 || mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) != 1)
        qCWarning(lcFoundation, "large blocks are not mapped on their own: freed pictures may stay in memory");
#endif
}

// The formats whose header tells the size and depth their reader decodes to; what the service
// sends. Another format's header may name one size and decode another: an icon's directory
// can name one pixel and hold a picture of millions.
bool isTakenFormat(const QByteArray& format) { return format == "png" || format == "jpeg" || format == "bmp"; }

// Whether the reader decodes straight to the size asked, holding little more than that: JPEG
// (libjpeg decodes at a fraction) and a PNG of 8-bit colour whose rows come in order (scaled
// row by row). Other PNGs, and BMP, are decoded whole.
bool readsScaled(const QByteArray& format, QImage::Format pixels, const QByteArray& head)
{
    if (format == "jpeg")
        return true;
    return format == "png" && (pixels == QImage::Format_RGB32 || pixels == QImage::Format_ARGB32)
        && !PictureHeader::isInterlacedPng(head);
}

// The bytes a picture decoded whole holds, with the reader's own.
qint64 wholeBytes(const QImageReader& reader)
{
    return area(reader.size()) * PictureScaler::bitsPerPixel(reader.imageFormat()) / 8 + kReaderBytes;
}

// The bytes libjpeg holds of its own: a progressive JPEG keeps every coefficient of the picture
// however small it is decoded, and its row buffers.
qint64 jpegOwnBytes(const QByteArray& head, const QSize& size)
{
    return PictureHeader::progressiveJpegBytes(head, size) + kReaderBytes;
}

// The bytes decoding a picture holds at its height, known before a pixel is decoded.
qint64 decodeCost(const QImageReader& reader, const QByteArray& head, const QSize& target)
{
    const QSize size = reader.size();
    if (reader.format() == "jpeg")
        return jpegOwnBytes(head, size) + JpegDecoder::heldBytes(size, target);
    // A scaled PNG read may decode at up to twice the side asked, then scale to it.
    if (readsScaled(reader.format(), reader.imageFormat(), head))
        return 5 * area(target) * 4;
    const qint64 decoded = wholeBytes(reader);
    return target == size ? decoded : decoded + PictureScaler::heldBytes(size, reader.imageFormat(), target);
}

// The most decoding the picture holds at any size it is shown at (decodeCost() at each). A PNG
// read scaled holds the most at the largest size, a JPEG at the largest of each of libjpeg's
// scales it is put out at. One decoded whole and scaled holds a band that is tallest at
// the smallest size and scaled pictures that are largest at the largest, which is the picture
// itself, approached from below, when the picture is no larger than that: a picture of extreme
// shape covers a small size shown with a scaled picture far wider than it.
qint64 mostDecodeCost(const QImageReader& reader, const QByteArray& head)
{
    const QSize size = reader.size();
    const QSize largest = PictureDecoder::decodedSize(size, largestShown());
    if (reader.format() == "jpeg")
        return jpegOwnBytes(head, size) + JpegDecoder::mostHeldBytes(size, largest);
    if (readsScaled(reader.format(), reader.imageFormat(), head))
        return decodeCost(reader, head, largest);
    return wholeBytes(reader) + PictureScaler::mostHeldBytes(size, reader.imageFormat(), largest);
}

// Whether decoding the picture holds no more than the bound at any size it is shown at, whatever
// size it is decoded at now, so that a picture is taken or refused alike wherever it is shown
// (and a picture kept for one view is not refused by another); a refusal leaves a log line.
bool decodeFits(const QImageReader& reader, const QByteArray& head)
{
    const QSize size = reader.size();
    const qint64 cost = mostDecodeCost(reader, head);
    if (cost <= PictureDecoder::kMaxDecodeBytes)
        return true;
    qCWarning(lcFoundation, "picture refused: decoding %dx%d %s (format %d) would hold %lld bytes, more than %lld",
              size.width(), size.height(), reader.format().constData(), int(reader.imageFormat()), cost,
              PictureDecoder::kMaxDecodeBytes);
    return false;
}

// Reads a JPEG through libjpeg, which bounds the work of its scans by what the picture's bytes pay
// for and refuses damaged data, from the device's start: the reader has read its header. The
// decode stops at the application's end.
Decoded readJpeg(QIODevice& device, qint64 start, const QSize& size, const QSize& target)
{
    if (!device.seek(start)) {
        qCWarning(lcFoundation) << "picture not decoded: its bytes cannot be read again";
        return {};
    }
    JpegDecoder::Bounds bounds;
    bounds.memory = PictureDecoder::kMaxDecodeBytes;
    bounds.blockVisits = JpegDecoder::blockVisitsFor(PictureDecoder::paidPixels(device.size() - start));
    const JpegDecoder::Result result =
        JpegDecoder::decode(device, size, target, bounds, [] { return PictureDecodeSlots::shared().closed(); });
    return {result.image, result.outcome == JpegDecoder::Outcome::Refused};
}

// Reads the picture whose header was counted, and refuses it when it decodes to another size or
// depth than was counted: what it held is then no longer known to be within the bound.
Decoded readCounted(QIODevice& device, qint64 start, QImageReader& reader, const QByteArray& head, const QSize& size,
                    const QSize& target)
{
    if (reader.format() == "jpeg")
        return readJpeg(device, start, size, target);
    const bool scaledRead = readsScaled(reader.format(), reader.imageFormat(), head);
    const qint64 countedBits = scaledRead ? 32 : PictureScaler::bitsPerPixel(reader.imageFormat());
    const QSize counted = scaledRead ? target : size;
    if (scaledRead && target != size)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcFoundation) << "picture refused: it does not decode:" << reader.errorString();
        return refusedPicture();
    }
    if (image.size() != counted || image.depth() > countedBits) {
        qCWarning(lcFoundation,
                  "picture refused: it decoded to %dx%d at %d bits a pixel, its header told %dx%d at %lld",
                  image.width(), image.height(), image.depth(), counted.width(), counted.height(), countedBits);
        return refusedPicture();
    }
    if (image.size() != target) {
        image = PictureScaler::scaledDown(image, target);
        if (image.isNull())
            qCWarning(lcFoundation, "picture not decoded: no memory to scale it to %dx%d", target.width(),
                      target.height());
    }
    return {image, false};
}

// Decodes within a slot that holds the bytes the decode counts at the size it is decoded at.
// The main thread enters at once and never waits, since the window would stand still
// meanwhile; the decodes off it wait while its bytes fill the budget. A decode that finds the
// slots closed is not run.
Decoded readInSlot(QIODevice& device, qint64 start, QImageReader& reader, const QByteArray& head, const QSize& size,
                   const QSize& target)
{
    const PictureDecodeSlots::Held slot(PictureDecodeSlots::shared(), decodeCost(reader, head, target),
                                        !platform::isMainThread());
    if (!slot.held()) {
        qCInfo(lcFoundation) << "picture not decoded: the application is ending";
        return {};
    }
    return readCounted(device, start, reader, head, size, target);
}

// The header is read before anything is decoded: a picture of a format whose header need not
// tell the truth, one that names too many pixels or more than its bytes pay for, or one whose
// decoding would hold too many bytes (a few kilobytes of PNG can name gigabytes), is refused
// there.
Decoded readBounded(QIODevice& device, const QSize& shown)
{
    static const bool walls = (raiseWalls(), true);
    Q_UNUSED(walls);
    const qint64 start = device.pos();
    const QByteArray head = device.peek(PictureHeader::kHeadBytes);
    QImageReader reader(&device);
    // The content tells the format: a kept picture's name may carry another suffix.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: no picture header" << reader.errorString();
        return refusedPicture();
    }
    if (!isTakenFormat(reader.format())) {
        qCWarning(lcFoundation,
                  "picture refused: its format \"%s\" is not taken: its header need not tell what it decodes to",
                  reader.format().constData());
        return refusedPicture();
    }
    if (area(size) > PictureDecoder::kMaxPixels) {
        qCWarning(lcFoundation, "picture refused: %dx%d is more than %lld pixels", size.width(), size.height(),
                  PictureDecoder::kMaxPixels);
        return refusedPicture();
    }
    const qint64 bytes = device.size() - start;
    if (area(size) > PictureDecoder::paidPixels(bytes)) {
        qCWarning(lcFoundation, "picture refused: %dx%d is more pixels than its %lld bytes pay for", size.width(),
                  size.height(), bytes);
        return refusedPicture();
    }
    if (reader.format() == "bmp" && bytes < PictureHeader::bmpBytes(head)) {
        qCInfo(lcFoundation) << "picture refused: its data ends before its last row";
        return refusedPicture();
    }
    const QSize target = PictureDecoder::decodedSize(size, shown.isEmpty() ? largestShown() : shown);
    if (!decodeFits(reader, head))
        return refusedPicture();
    return readInSlot(device, start, reader, head, size, target);
}

Decoded readKept(const QString& path, const QSize& shown)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Decoded decoded = readBounded(file, shown);
    file.close();
    if (decoded.refused) {
        if (QFile::remove(path))
            qCWarning(lcFoundation) << "kept picture" << path << "refused: removed";
        else
            qCWarning(lcFoundation) << "kept picture" << path << "refused, and it cannot be removed";
    }
    return decoded;
}

} // namespace

qint64 PictureDecoder::paidPixels(qint64 bytes)
{
    return qMin(kMaxPixels, kCheapPixels + kPixelsPerByte * qMax<qint64>(bytes, 0));
}

QSize PictureDecoder::decodedSize(const QSize& picture, const QSize& shown)
{
    if (picture.isEmpty() || shown.isEmpty())
        return picture;
    const QSize cover = picture.scaled(shown, Qt::KeepAspectRatioByExpanding);
    // Never larger than the picture: what is shown bigger is scaled when it is painted.
    if (cover.width() >= picture.width() || cover.height() >= picture.height())
        return picture;
    return cover.expandedTo(QSize(1, 1));
}

QImage PictureDecoder::decode(const QByteArray& bytes, const QSize& shown)
{
    if (bytes.isEmpty())
        return {};
    QByteArray data = bytes; // shared, not copied: the buffer only reads
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readBounded(buffer, shown).image;
}

QImage PictureDecoder::decodeFile(const QString& path, const QSize& shown) { return readKept(path, shown).image; }

bool PictureDecoder::isPicture(const QByteArray& bytes)
{
    return !decode(bytes, QSize(kProbeSide, kProbeSide)).isNull();
}

bool PictureDecoder::isPictureFile(const QString& path)
{
    return !readKept(path, QSize(kProbeSide, kProbeSide)).image.isNull();
}
