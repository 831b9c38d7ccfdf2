#include "foundation/PictureDecoder.h"

#include "foundation/FoundationLog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {

// isPicture() decodes at this size: the whole picture is read, its pixels are not kept.
constexpr int kProbeSide = 16;

QSize largestShown() { return {PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide}; }

// The header is read before anything is decoded: a picture that names too many pixels (a few
// kilobytes of PNG can name gigabytes) is refused there.
QImage readBounded(QImageReader& reader, const QSize& shown)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        qCInfo(lcFoundation) << "picture refused: no picture header" << reader.errorString();
        return {};
    }
    if (qint64(size.width()) * size.height() > PictureDecoder::kMaxPixels) {
        qCWarning(lcFoundation, "picture refused: %dx%d is more than %lld pixels", size.width(), size.height(),
                  PictureDecoder::kMaxPixels);
        return {};
    }
    const QSize target = PictureDecoder::decodedSize(size, shown.isEmpty() ? largestShown() : shown);
    if (target != size)
        reader.setScaledSize(target);
    QImage image = reader.read();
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
    QImageReader reader(&buffer);
    return readBounded(reader, shown);
}

QImage PictureDecoder::decodeFile(const QString& path, const QSize& shown)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    // The content tells the format: a kept picture's name may carry another suffix.
    reader.setDecideFormatFromContent(true);
    return readBounded(reader, shown);
}

bool PictureDecoder::isPicture(const QByteArray& bytes)
{
    return !decode(bytes, QSize(kProbeSide, kProbeSide)).isNull();
}
