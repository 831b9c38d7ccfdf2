#include "foundation/PictureDecoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/JpegDecoder.h"
#include "foundation/JpegSegments.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureHeader.h"
#include "foundation/PictureScaler.h"
#include "foundation/PngChunks.h"
#include "foundation/StoppableDevice.h"
#include "platform/MainThread.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a picture's header tells of its decoding, read before anything is decoded: by the walk
// over a JPEG's segments, by the image reader for a PNG (after the walk over its chunks) or a BMP.
struct Header {
    QByteArray format;
    QSize size;
    // The reader's format for a PNG or a BMP; a JPEG's rows come at 32 bits a pixel or 8 of grey.
    QImage::Format pixels = QImage::Format_Invalid;
    // The first bytes (PictureHeader).
    QByteArray head;
    // A JPEG's frame as its walk found it, which tells what libjpeg holds and which libjpeg must
    // read alike.
    JpegSegments::Frame jpegFrame;
};

// Whether the reader decodes straight to the size asked, holding little more than that: JPEG
// (libjpeg decodes at a fraction) and a PNG of 8-bit colour whose rows come in order (scaled
// row by row). Other PNGs, and BMP, are decoded whole.
bool readsScaled(const Header& header)
{
    if (header.format == "jpeg")
        return true;
    return header.format == "png"
        && (header.pixels == QImage::Format_RGB32 || header.pixels == QImage::Format_ARGB32)
        && !PictureHeader::isInterlacedPng(header.head);
}

// The bytes a picture decoded whole holds, with the reader's own.
qint64 wholeBytes(const Header& header)
{
    return area(header.size) * PictureScaler::bitsPerPixel(header.pixels) / 8 + kReaderBytes;
}

// The bytes libjpeg holds of its own: a progressive JPEG, or one whose components come in scans
// of their own, keeps every coefficient of the picture however small it is decoded, and its row
// buffers.
qint64 jpegOwnBytes(const Header& header) { return header.jpegFrame.coefficientBytes() + kReaderBytes; }

// The bytes Qt's PNG reader holds to read rows of 8-bit colour, as measured
// (bench/picture_heap_bench): the picture at the size it is read at, at 32 bits a pixel, and for
// each column of the picture two rows at 32 bits a pixel in libpng (the row and the one before
// it, which its filters refer to) and, when it reads scaled, a row and sums of its own at 24
// bytes a column; beside them the state of libpng and zlib, some 60 KB.
qint64 rowsReadBytes(const Header& header, const QSize& target)
{
    constexpr qint64 kLibpngColumnBytes = 2 * 4, kScalingColumnBytes = 24, kStateBytes = 256 * 1024;
    const qint64 columnBytes = kLibpngColumnBytes + (target == header.size ? 0 : kScalingColumnBytes);
    return area(target) * 4 + header.size.width() * columnBytes + kStateBytes;
}

// The bytes decoding a picture holds at its height, known before a pixel is decoded.
qint64 decodeCost(const Header& header, const QSize& target)
{
    if (header.format == "jpeg")
        return jpegOwnBytes(header) + JpegDecoder::heldBytes(header.size, target);
    if (readsScaled(header))
        return rowsReadBytes(header, target);
    const qint64 decoded = wholeBytes(header);
    return target == header.size ? decoded
                                 : decoded + PictureScaler::heldBytes(header.size, header.pixels, target);
}

// The most decoding the picture holds at any size it is shown at (decodeCost() at each). A PNG
// read scaled holds the most at the largest size, or at the smallest, where its rows cost the
// most, a JPEG at the largest of each of libjpeg's scales it is put out at. One decoded whole and
// scaled holds a band that is tallest at the smallest size and scaled pictures that are largest
// at the largest, which is the picture itself, approached from below, when the picture is no
// larger than that: a picture of extreme shape covers a small size shown with a scaled picture
// far wider than it.
qint64 mostDecodeCost(const Header& header)
{
    const QSize largest = PictureDecoder::decodedSize(header.size, largestShown());
    if (header.format == "jpeg")
        return jpegOwnBytes(header) + JpegDecoder::mostHeldBytes(header.size, largest);
    // Read scaled, a picture holds the fewest pixels at the smallest size and the most rows.
    if (readsScaled(header))
        return qMax(decodeCost(header, largest), decodeCost(header, QSize(1, 1)));
    return wholeBytes(header) + PictureScaler::mostHeldBytes(header.size, header.pixels, largest);
}

// Whether decoding the picture holds no more than the bound at any size it is shown at, whatever
// size it is decoded at now, so that a picture is taken or refused alike wherever it is shown
// (and a picture kept for one view is not refused by another); a refusal leaves a log line.
bool decodeFits(const Header& header)
{
    const qint64 cost = mostDecodeCost(header);
    if (cost <= PictureDecoder::kMaxDecodeBytes)
        return true;
    qCWarning(lcFoundation, "picture refused: decoding %dx%d %s (format %d) would hold %lld bytes, more than %lld",
              header.size.width(), header.size.height(), header.format.constData(), int(header.pixels), cost,
              PictureDecoder::kMaxDecodeBytes);
    return false;
}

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
    const bool scaledRead = readsScaled(header);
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
    const PictureDecodeSlots::Held slot(PictureDecodeSlots::shared(), decodeCost(header, target),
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
    header.head = device.peek(PictureHeader::kHeadBytes);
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
    if (header.format == "bmp" && bytes < PictureHeader::bmpBytes(header.head)) {
        qCInfo(lcFoundation) << "picture refused: its data ends before its last row";
        return refusedPicture();
    }
    const QSize target = PictureDecoder::decodedSize(size, shown.isEmpty() ? largestShown() : shown);
    if (!decodeFits(header))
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

// What a kept picture's path holds.
enum class Kept { Nothing, File, NoFile };

// Opens a kept picture for reading, only when it is a regular file: the open does not wait on
// what the path holds (a FIFO's open would wait for a writer), and what is no file is not read (a
// FIFO's reads would wait for bytes that may never come, or never end).
Kept openKept(const QString& path, QFile& file)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Kept::Nothing;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        qCWarning(lcFoundation, "kept picture %s not read: its kind is not told: %s", qPrintable(path),
                  std::strerror(errno));
        ::close(fd);
        return Kept::Nothing;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        qCWarning(lcFoundation) << "kept picture" << path << "refused: it is no regular file";
        return Kept::NoFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Kept::Nothing;
    }
    return Kept::File;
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
    QFile file;
    const Kept kept = openKept(path, file);
    if (kept == Kept::Nothing)
        return {};
    const Decoded decoded = kept == Kept::File ? readBounded(file, shown) : refusedPicture();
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
