#include "foundation/PictureDecodeCost.h"

#include "foundation/FoundationLog.h"
#include "foundation/JpegDecoder.h"
#include "foundation/PictureDecoder.h"
#include "foundation/PictureScaler.h"

namespace {

// What the reader and the scaling hold beside the pixels counted: the inflate and row buffers,
// the scaling's tables.
constexpr qint64 kReaderBytes = 2 * 1024 * 1024;

qint64 pixelCount(const QSize& size) { return qint64(size.width()) * size.height(); }

using Header = PictureDecodeCost::Header;

// The bytes a picture decoded whole holds, with the reader's own.
qint64 wholeBytes(const Header& header)
{
    return pixelCount(header.size) * PictureScaler::bitsPerPixel(header.pixels) / 8 + kReaderBytes;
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
    return pixelCount(target) * 4 + header.size.width() * columnBytes + kStateBytes;
}

} // namespace

bool PictureDecodeCost::readsScaled(const Header& header)
{
    if (header.format == "jpeg")
        return true;
    return header.format == "png"
        && (header.pixels == QImage::Format_RGB32 || header.pixels == QImage::Format_ARGB32) && !header.interlaced;
}

qint64 PictureDecodeCost::bytesAt(const Header& header, const QSize& target)
{
    if (header.format == "jpeg")
        return jpegOwnBytes(header) + JpegDecoder::heldBytes(header.size, target);
    if (readsScaled(header))
        return rowsReadBytes(header, target);
    const qint64 decoded = wholeBytes(header);
    return target == header.size ? decoded
                                 : decoded + PictureScaler::heldBytes(header.size, header.pixels, target);
}

// A PNG read scaled holds the most at the largest size, or at the smallest, where its rows cost
// the most, a JPEG at the largest of each of libjpeg's scales it is put out at. One decoded whole
// and scaled holds a band that is tallest at the smallest size and scaled pictures that are
// largest at the largest, which is the picture itself, approached from below, when the picture is
// no larger than that: a picture of extreme shape covers a small size shown with a scaled picture
// far wider than it.
qint64 PictureDecodeCost::mostBytes(const Header& header)
{
    const QSize largest = PictureDecoder::decodedSize(
        header.size, {PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide});
    if (header.format == "jpeg")
        return jpegOwnBytes(header) + JpegDecoder::mostHeldBytes(header.size, largest);
    // Read scaled, a picture holds the fewest pixels at the smallest size and the most rows.
    if (readsScaled(header))
        return qMax(bytesAt(header, largest), bytesAt(header, QSize(1, 1)));
    return wholeBytes(header) + PictureScaler::mostHeldBytes(header.size, header.pixels, largest);
}

bool PictureDecodeCost::fits(const Header& header)
{
    const qint64 cost = mostBytes(header);
    if (cost <= PictureDecoder::kMaxDecodeBytes)
        return true;
    qCWarning(lcFoundation, "picture refused: decoding %dx%d %s (format %d) would hold %lld bytes, more than %lld",
              header.size.width(), header.size.height(), header.format.constData(), int(header.pixels), cost,
              PictureDecoder::kMaxDecodeBytes);
    return false;
}
