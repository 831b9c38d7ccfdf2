#include "foundation/PictureDecoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/JpegDecoder.h"
#include "foundation/JpegSegments.h"
#include "foundation/PictureDecodeCost.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureHeader.h"
#include "foundation/PictureScaler.h"
#include "foundation/PngChunks.h"
#include "foundation/StoppableDevice.h"
#include "platform/KeptFile.h"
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

// What a picture's header tells of its decoding, read before anything is decoded: by the walk
// over a JPEG's segments, by the image reader for a PNG (after the walk over its chunks) or a BMP.
using Header = PictureDecodeCost::Header;

// A JPEG's header from the walk over its segments: Qt's own header read keeps every segment in
// front of the frame and walks the list of those kept for each. False, with a log line, for a
// JPEG refused there.
bool readJpegHeader(QIODevice& device, Header& header)
{
    const JpegSegments::Walk walk = JpegSegments::walk(device);
    switch (walk.outcome) {
    case JpegSegments::Outcome::Taken: break;
    case JpegSegments::Outcome::TooManySegments:
        qCWarning(lcFoundation, "picture refused: a JPEG of more than %d segments outside its scans",
                  JpegSegments::kMaxSegments);
        return false;
    default: qCInfo(lcFoundation) << "picture refused: no JPEG frame header"; return false;
    }
    header.size = walk.frame.size;
    header.jpegFrame = walk.frame;
    return true;
}

// A PNG's or a BMP's header from the image reader, a PNG's chunks walked first: libpng inflates
// every text in front of the pixels as it reads the header. False, with a log line, for a
// picture refused there.
bool readReaderHeader(QIODevice& device, QImageReader& reader, Header& header)
{
    if (header.format == "png") {
        const PngChunks::Walk walk = PngChunks::walk(device);
        if (walk.outcome == PngChunks::Outcome::TooManyChunks) {
            qCWarning(lcFoundation, "picture refused: a PNG of more than %d chunks before its image data or %d in all",
                      PngChunks::kMaxChunksBeforeImage, PngChunks::kMaxChunks);
            return false;
        }
        if (walk.outcome == PngChunks::Outcome::ChunkPastEnd) {
            qCInfo(lcFoundation) << "picture refused: a PNG chunk runs past its data's end";
            return false;
        }
        if (walk.outcome == PngChunks::Outcome::TooMuchText) {
            qCWarning(lcFoundation, "picture refused: a PNG of more than %lld bytes of text", PngChunks::kMaxTextBytes);
            return false;
        }
    }
    header.size = reader.size();
    header.pixels = reader.imageFormat();
    if (!header.size.isValid() || header.size.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: no picture header" << reader.errorString();
        return false;
    }
    return true;
}

// Reads a JPEG through libjpeg, which bounds the work of its scans by what the picture's bytes pay
// for and refuses damaged data or a frame other than the walk's, from the device's start: the
// walk has read its header. The decode stops at the application's end.
Decoded readJpeg(QIODevice& device, qint64 start, const JpegSegments::Frame& frame, const QSize& target)
{
    if (!device.seek(start)) {
        qCWarning(lcFoundation) << "picture not decoded: its bytes cannot be read again";
        return {};
    }
    JpegDecoder::Bounds bounds;
    bounds.memory = PictureDecoder::kMaxDecodeBytes;
    bounds.blockVisits = JpegDecoder::blockVisitsFor(PictureDecoder::paidPixels(device.size() - start));
    const JpegDecoder::Result result =
        JpegDecoder::decode(device, frame, target, bounds, [] { return PictureDecodeSlots::shared().closed(); });
    return {result.image, result.outcome == JpegDecoder::Outcome::Refused};
}

// Reads the picture whose header was counted, and refuses it when it decodes to another size or
// depth than was counted: what it held is then no longer known to be within the bound.
Decoded readCounted(QIODevice& device, qint64 start, QImageReader& reader, const Header& header, const QSize& target)
{
    if (header.format == "jpeg")
        return readJpeg(device, start, header.jpegFrame, target);
    const bool scaledRead = PictureDecodeCost::readsScaled(header);
    const qint64 countedBits = scaledRead ? 32 : PictureScaler::bitsPerPixel(header.pixels);
    const QSize counted = scaledRead ? target : header.size;
    if (scaledRead && target != header.size)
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
Decoded readInSlot(QIODevice& device, qint64 start, QImageReader& reader, const Header& header, const QSize& target)
{
    const PictureDecodeSlots::Held slot(PictureDecodeSlots::shared(), PictureDecodeCost::bytesAt(header, target),
                                        !platform::isMainThread());
    if (!slot.held()) {
        qCInfo(lcFoundation) << "picture not decoded: the application is ending";
        return {};
    }
    return readCounted(device, start, reader, header, target);
}

// The header is read before anything is decoded: a picture of a format whose header need not
// tell the truth, one whose header costs more to read than any picture's, one that names too
// many pixels or more than its bytes pay for, or one whose decoding would hold too many bytes (a
// few kilobytes of PNG can name gigabytes), is refused there. The format is told by the first
// bytes alone: the header of a format not taken is never read.
Decoded readHeaderFirst(QIODevice& device, const QSize& shown)
{
    const qint64 start = device.pos();
    QImageReader reader(&device);
    // The content tells the format: a kept picture's name may carry another suffix.
    reader.setDecideFormatFromContent(true);
    Header header;
    header.format = reader.format();
    if (header.format.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: no picture header" << reader.errorString();
        return refusedPicture();
    }
    if (!isTakenFormat(header.format)) {
        qCWarning(lcFoundation,
                  "picture refused: its format \"%s\" is not taken: its header need not tell what it decodes to",
                  header.format.constData());
        return refusedPicture();
    }
    const QByteArray head = device.peek(PictureHeader::kHeadBytes);
    header.interlaced = PictureHeader::isInterlacedPng(head);
    if (!(header.format == "jpeg" ? readJpegHeader(device, header) : readReaderHeader(device, reader, header)))
        return refusedPicture();
    const QSize size = header.size;
    if (size.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: its header names no pixels";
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
    if (header.format == "bmp" && bytes < PictureHeader::bmpBytes(head)) {
        qCInfo(lcFoundation) << "picture refused: its data ends before its last row";
        return refusedPicture();
    }
    const QSize target = PictureDecoder::decodedSize(size, shown.isEmpty() ? largestShown() : shown);
    if (!PictureDecodeCost::fits(header))
        return refusedPicture();
    return readInSlot(device, start, reader, header, target);
}

// Every read of the picture's bytes, by the walks and the libraries alike, fails once the
// application is ending, so that a decode under way ends at its next read, which the quit waits
// for, and not at its end. Such a decode says nothing of the picture.
Decoded readBounded(QIODevice& device, const QSize& shown)
{
    static const bool walls = (raiseWalls(), true);
    Q_UNUSED(walls);
    StoppableDevice stoppable(device, [] { return PictureDecodeSlots::shared().closed(); });
    Decoded decoded = readHeaderFirst(stoppable, shown);
    if (stoppable.stopped()) {
        qCInfo(lcFoundation) << "picture not decoded: the application is ending";
        return {};
    }
    return decoded;
}

// A refused kept picture would be refused again at every read: a road that finds no file fetches
// the picture anew.
void removeRefused(const QString& path)
{
    if (QFile::remove(path))
        qCWarning(lcFoundation) << "kept picture" << path << "refused: removed";
    else
        qCWarning(lcFoundation) << "kept picture" << path << "refused, and it cannot be removed";
}

Decoded readKept(const QString& path, const QSize& shown)
{
    if (path.isEmpty())
        return {};
    // What is no regular file is refused unopened: a FIFO's open would wake its writer, and its
    // reads wait for bytes that may never come, or never end.
    QFile file;
    const platform::KeptFile::Found kept = platform::KeptFile::openRegular(path, file);
    if (kept == platform::KeptFile::Found::Nothing)
        return {};
    const Decoded decoded = kept == platform::KeptFile::Found::File ? readBounded(file, shown) : refusedPicture();
    file.close();
    if (decoded.refused)
        removeRefused(path);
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
    return decode(buffer, shown);
}

QImage PictureDecoder::decode(QIODevice& device, const QSize& shown)
{
    if (device.isSequential()) {
        qCWarning(lcFoundation) << "picture not decoded: its bytes cannot be read twice";
        return {};
    }
    return readBounded(device, shown).image;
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
