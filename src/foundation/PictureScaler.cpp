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

// The picture whose rows come from the source scaled to banded, a band of rows at a time, in the
// scaling format (alpha: whether the picture's format has an alpha channel).
QImage scaledInBands(const QSize& picture, QImage::Format format, bool alpha, const QSize& banded,
                     const PictureScaler::RowSource& rows)
{
    const QImage::Format scaling = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage scaled(banded, scaling);
    if (scaled.isNull())
        return {};
    for (int top = 0; top < banded.height(); top += kScaledRowsPerBand) {
        const int count = qMin(kScaledRowsPerBand, banded.height() - top);
        const int from = bandStartRow(top, picture.height(), banded.height());
        const int to = bandStartRow(top + count, picture.height(), banded.height());
        QImage band(picture.width(), to - from, format);
        if (band.isNull() || !rows(band))
            return {};
        band = band.convertToFormat(scaling).scaled(banded.width(), count, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
        if (band.isNull())
            return {};
        for (int row = 0; row < count; ++row)
            std::memcpy(scaled.scanLine(top + row), band.constScanLine(row), size_t(scaled.bytesPerLine()));
    }
    return scaled;
}

// The picture scaled to target through bands of rows from the source: to banded first, then
// whole the rest of the way.
QImage scaledThroughBands(const QSize& picture, QImage::Format format, bool alpha, const QSize& target,
                          const PictureScaler::RowSource& rows)
{
    const QSize banded = bandedSize(picture, target);
    const QImage scaled = scaledInBands(picture, format, alpha, banded, rows);
    if (scaled.isNull() || banded == target)
        return scaled;
    return scaled.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One band's bytes: its rows as they come and at 32 bits, and its scaled rows.
qint64 bandBytes(const QSize& picture, QImage::Format format, qint64 pictureRows, int scaledWidth)
{
    return pictureRows * picture.width() * (PictureScaler::bitsPerPixel(format) + 32) / 8
        + scalingBytes({scaledWidth, kScaledRowsPerBand});
}

// The most bytes one band holds for any target no wider than largest: the bands of the smallest
// target take a quarter of the picture's rows, the fewest any target's bands take, and so the
// most rows a band.
qint64 mostBandBytes(const QSize& picture, QImage::Format format, const QSize& largest)
{
    const QSize fewestBands = bandedSize(picture, QSize(1, 1));
    return bandBytes(picture, format, bandPictureRows(picture, fewestBands), largest.width());
}

} // namespace

QImage PictureScaler::scaledDown(const QImage& picture, const QSize& target)
{
    if (isScalingFormat(picture.format()))
        return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int next = 0;
    return scaledThroughBands(picture.size(), picture.format(), picture.hasAlphaChannel(), target, [&](QImage& band) {
        band.setColorTable(picture.colorTable());
        for (int row = 0; row < band.height(); ++row, ++next)
            std::memcpy(band.scanLine(row), picture.constScanLine(next), size_t(band.bytesPerLine()));
        return true;
    });
}

QImage PictureScaler::scaledDown(const QSize& picture, QImage::Format format, const QSize& target,
                                 const RowSource& rows)
{
    return scaledThroughBands(picture, format, QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha,
                              target, rows);
}

qint64 PictureScaler::streamedBytes(const QSize& picture, QImage::Format format, const QSize& target)
{
    const QSize banded = bandedSize(picture, target);
    return bandBytes(picture, format, bandPictureRows(picture, banded), banded.width()) + scalingBytes(banded)
        + (banded == target ? 0 : scalingBytes(target));
}

qint64 PictureScaler::bitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
}

qint64 PictureScaler::heldBytes(const QSize& picture, QImage::Format format, const QSize& target)
{
    if (isScalingFormat(format))
        return scalingBytes(target);
    // One band as copied from the picture, as converted and as scaled; the bands' picture, and
    // the target when it is scaled further.
    return streamedBytes(picture, format, target);
}

qint64 PictureScaler::mostHeldBytes(const QSize& picture, QImage::Format format, const QSize& largest)
{
    if (isScalingFormat(format))
        return scalingBytes(largest);
    return mostBandBytes(picture, format, largest) + scalingBytes(bandedSize(picture, largest)) + scalingBytes(largest);
}

qint64 PictureScaler::mostScaledRowsBytes(const QSize& picture, QImage::Format format, const QSize& largest)
{
    // Rows put out at under twice the target's height are scaled to the target in bands; those
    // put out at more (the decoder's smallest scale still far larger than a small target) go
    // through bands as high as a quarter of them, no more pixels than the largest target's when
    // the picture is no taller than four of it.
    const QSize banded = bandedSize(picture, largest);
    return mostBandBytes(picture, format, largest) + scalingBytes(banded)
        + (banded == largest ? 0 : scalingBytes(largest));
}
