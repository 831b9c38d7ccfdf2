#include "foundation/PictureDecoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureHeader.h"
#include "platform/MainThread.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// isPicture() decodes at this size: the whole picture is read, its pixels are not kept.
constexpr int kProbeSide = 16;

QSize largestShown() { return {PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide}; }

qint64 area(const QSize& size) { return qint64(size.width()) * size.height(); }

// The bits a pixel takes in the format the reader decodes to; a reader that does not tell is
// counted at the widest, 16 bits for each of four channels.
qint64 bitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
}

// Whether the reader decodes straight to the size asked, holding little more than that: JPEG
// (libjpeg decodes at a fraction), SVG (drawn at that size), and a PNG of 8-bit colour whose
// rows come in order (scaled row by row). Other PNGs, and other formats, are decoded whole.
bool readsScaled(const QByteArray& format, QImage::Format pixels, const QByteArray& head)
{
    if (format == "jpeg" || format == "svg" || format == "svgz")
        return true;
    return format == "png" && (pixels == QImage::Format_RGB32 || pixels == QImage::Format_ARGB32)
        && !PictureHeader::isInterlacedPng(head);
}

// The bytes decoding a picture holds at its height, known before a pixel is decoded.
qint64 decodeCost(const QImageReader& reader, const QByteArray& head, const QSize& target)
{
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    const qint64 bits = bitsPerPixel(reader.imageFormat());
    const qint64 targetBytes = area(target) * qMax<qint64>(bits, 32) / 8;
    // A progressive JPEG keeps every coefficient of the picture however small it is decoded.
    const qint64 coefficients = format == "jpeg" ? PictureHeader::progressiveJpegBytes(head, size) : 0;
    if (readsScaled(format, reader.imageFormat(), head))
        // A scaled read may decode at up to twice the side asked, then scale to it.
        return coefficients + 5 * targetBytes;
    qint64 cost = area(size) * bits / 8;
    // Scaling works on a copy of the whole picture at 32 or 64 bits a pixel.
    if (target != size)
        cost += area(size) * (bits > 32 ? 64 : 32) / 8 + targetBytes;
    return cost;
}

// Whether decoding the picture holds no more than the bound, counted at the largest size a
// picture is shown at, so that a picture is taken or refused alike wherever it is shown (and a
// picture kept for one view is not refused by another); a refusal leaves a log line.
bool decodeFits(const QImageReader& reader, const QByteArray& head, const QSize& target)
{
    const QSize size = reader.size();
    const qint64 cost = decodeCost(reader, head, target.expandedTo(PictureDecoder::decodedSize(size, largestShown())));
    if (cost <= PictureDecoder::kMaxDecodeBytes)
        return true;
    qCWarning(lcFoundation, "picture refused: decoding %dx%d %s (format %d) would hold %lld bytes, more than %lld",
              size.width(), size.height(), reader.format().constData(), int(reader.imageFormat()), cost,
              PictureDecoder::kMaxDecodeBytes);
    return false;
}

QImage readDecoding(QImageReader& reader)
{
    // The main thread never waits for a slot: the window would stand still meanwhile.
    if (platform::isMainThread())
        return reader.read();
    PictureDecodeSlots::Held slot(PictureDecodeSlots::shared());
    return reader.read();
}

// The header is read before anything is decoded: a picture that names too many pixels, or
// whose decoding would hold too many bytes (a few kilobytes of PNG can name gigabytes), is
// refused there.
QImage readBounded(QIODevice& device, const QSize& shown)
{
    const QByteArray head = device.peek(PictureHeader::kHeadBytes);
    QImageReader reader(&device);
    // The content tells the format: a kept picture's name may carry another suffix.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: no picture header" << reader.errorString();
        return {};
    }
    if (area(size) > PictureDecoder::kMaxPixels) {
        qCWarning(lcFoundation, "picture refused: %dx%d is more than %lld pixels", size.width(), size.height(),
                  PictureDecoder::kMaxPixels);
        return {};
    }
    const QSize target = PictureDecoder::decodedSize(size, shown.isEmpty() ? largestShown() : shown);
    if (!decodeFits(reader, head, target))
        return {};
    if (target != size)
        reader.setScaledSize(target);
    QImage image = readDecoding(reader);
    if (image.isNull())
        qCInfo(lcFoundation) << "picture refused: it does not decode:" << reader.errorString();
    return image;
}

} // namespace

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
    return readBounded(buffer, shown);
}

QImage PictureDecoder::decodeFile(const QString& path, const QSize& shown)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readBounded(file, shown);
}

bool PictureDecoder::isPicture(const QByteArray& bytes)
{
    return !decode(bytes, QSize(kProbeSide, kProbeSide)).isNull();
}
