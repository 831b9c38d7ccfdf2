#include "foundation/PictureScaler.h"

#include <cstring>

namespace {

// The scaled rows made from one band.
constexpr int kScaledRowsPerBand = 16;
// The most picture rows that go into one scaled row of a band: a picture scaled further is
// first scaled in bands to this many times the rows asked, then the rest of the way whole at 32
// bits a pixel, which then takes little. A band thus takes at most 64 rows: about 3 MB for a
// picture 4096 pixels wide at 16 bits for each of four channels.
constexpr int kMostRowsPerScaledRow = 4;

bool isScalingFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

QImage::Format scalingFormat(const QImage& picture)
{
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

qint64 scalingBytes(const QSize& size) { return qint64(size.width()) * size.height() * 4; }

// The size the bands are scaled to: the target, unless that would put more picture rows into a
// scaled row than a band may take.
QSize bandedSize(const QSize& picture, const QSize& target)
{
    const int leastRows = (picture.height() + kMostRowsPerScaledRow - 1) / kMostRowsPerScaledRow;
    return {target.width(), qMax(target.height(), leastRows)};
}

// The picture's row where the scaled row `row` begins.
int bandStartRow(int row, int pictureHeight, int scaledHeight)
{
    return int(qint64(row) * pictureHeight / scaledHeight);
}

// The most picture rows one band takes.
qint64 bandPictureRows(const QSize& picture, const QSize& banded)
{
    return qMin<qint64>(picture.height(), qint64(kScaledRowsPerBand) * picture.height() / banded.height() + 1);
}

// The picture scaled to banded, a band of rows at a time.
QImage scaledInBands(const QImage& picture, const QSize& banded)
{
    const QImage::Format format = scalingFormat(picture);
    QImage scaled(banded, format);
    if (scaled.isNull())
        return {};
    for (int top = 0; top < banded.height(); top += kScaledRowsPerBand) {
        const int rows = qMin(kScaledRowsPerBand, banded.height() - top);
        const int from = bandStartRow(top, picture.height(), banded.height());
        const int to = bandStartRow(top + rows, picture.height(), banded.height());
        const QImage band = picture.copy(0, from, picture.width(), to - from)
                                .convertToFormat(format)
                                .scaled(banded.width(), rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (band.isNull())
            return {};
        for (int row = 0; row < rows; ++row)
            std::memcpy(scaled.scanLine(top + row), band.constScanLine(row), size_t(scaled.bytesPerLine()));
    }
    return scaled;
}

} // namespace

QImage PictureScaler::scaledDown(const QImage& picture, const QSize& target)
{
    if (isScalingFormat(picture.format()))
        return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSize banded = bandedSize(picture.size(), target);
    const QImage scaled = scaledInBands(picture, banded);
    if (scaled.isNull() || banded == target)
        return scaled;
    return scaled.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureScaler::scaledFromRows(const QSize& picture, QImage::Format format, const QSize& target,
                                     const RowSource& rows)
{
    const QImage::Format scaling = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha
        ? QImage::Format_ARGB32_Premultiplied
        : QImage::Format_RGB32;
    QImage narrowed(target.width(), picture.height(), scaling);
    if (narrowed.isNull())
        return {};
    for (int top = 0; top < picture.height(); top += kRowsPerBand) {
        QImage band(picture.width(), qMin(kRowsPerBand, picture.height() - top), format);
        if (band.isNull() || !rows(band))
            return {};
        band = band.convertToFormat(scaling).scaled(target.width(), band.height(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
        if (band.isNull())
            return {};
        for (int row = 0; row < band.height(); ++row)
            std::memcpy(narrowed.scanLine(top + row), band.constScanLine(row), size_t(narrowed.bytesPerLine()));
    }
    return narrowed.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qint64 PictureScaler::fromRowsBytes(const QSize& picture, QImage::Format format, const QSize& target)
{
    const qint64 band = qint64(kRowsPerBand) * picture.width() * (bitsPerPixel(format) + 32) / 8
        + scalingBytes({target.width(), kRowsPerBand});
    return band + scalingBytes({target.width(), picture.height()}) + scalingBytes(target);
}

qint64 PictureScaler::bitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
}

qint64 PictureScaler::heldBytes(const QSize& picture, QImage::Format format, const QSize& target)
{
    if (isScalingFormat(format))
        return scalingBytes(target);
    const QSize banded = bandedSize(picture, target);
    // One band as copied from the picture, as converted and as scaled; the bands' picture, and
    // the target when it is scaled further.
    const qint64 band = bandPictureRows(picture, banded) * picture.width() * (bitsPerPixel(format) + 32) / 8
        + scalingBytes({banded.width(), kScaledRowsPerBand});
    return band + scalingBytes(banded) + (banded == target ? 0 : scalingBytes(target));
}

qint64 PictureScaler::mostHeldBytes(const QSize& picture, QImage::Format format, const QSize& largest)
{
    if (isScalingFormat(format))
        return scalingBytes(largest);
    // The bands of the smallest target take a quarter of the picture's rows, the fewest any
    // target's bands take, and so the most rows a band.
    const QSize fewestBands = bandedSize(picture, QSize(1, 1));
    const qint64 band = bandPictureRows(picture, fewestBands) * picture.width() * (bitsPerPixel(format) + 32) / 8
        + scalingBytes({largest.width(), kScaledRowsPerBand});
    return band + scalingBytes(bandedSize(picture, largest)) + scalingBytes(largest);
}
