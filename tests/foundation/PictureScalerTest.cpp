#include "foundation/PictureScaler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A picture whose colour and opacity change across its rows and its columns: scaled rows taken
// from the wrong picture rows show.
QImage scalerGradient(const QSize& size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int across = x * 255 / (size.width() - 1);
            const int down = y * 255 / (size.height() - 1);
            image.setPixel(x, y, qRgba(across, down, (across + down) / 2, 128 + down / 2));
        }
    }
    if (format != QImage::Format_Indexed8)
        return image.convertToFormat(format);
    // A palette of 256 colours, one a row band: a quantized gradient would be dithered.
    QImage palette(size, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgb(i, 255 - i, i / 2));
    palette.setColorTable(colours);
    for (int y = 0; y < size.height(); ++y)
        std::memset(palette.scanLine(y), y * 255 / (size.height() - 1), size_t(size.width()));
    return palette;
}

// The largest difference of one channel between two pictures of one size.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            for (int difference :
                 {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                largest = qMax(largest, qAbs(difference));
        }
    }
    return largest;
}

} // namespace

// A picture scaled a band of rows at a time looks as Qt's scaling of the whole picture, in the
// 32-bit format that scaling works in, for every format a picture decodes to, and also when it
// is scaled further than a band takes at once.
TEST(PictureScaler, ScalesInBandsAsTheWholePictureScales)
{
    struct Case {
        const char* name;
        QImage::Format format;
        QSize picture;
        QSize target;
    };
    const Case cases[] = {
        {"palette", QImage::Format_Indexed8, {900, 700}, {300, 233}},
        {"8-bit grey", QImage::Format_Grayscale8, {900, 700}, {301, 234}},
        {"16-bit grey", QImage::Format_Grayscale16, {900, 700}, {300, 233}},
        {"16-bit colour and alpha", QImage::Format_RGBA64, {900, 700}, {450, 350}},
        {"8-bit colour and alpha", QImage::Format_ARGB32, {700, 900}, {233, 300}},
        {"far smaller than a band takes", QImage::Format_Grayscale16, {900, 700}, {41, 32}},
        {"one row", QImage::Format_RGBA64, {640, 480}, {16, 1}},
        {"already the scaling's format", QImage::Format_RGB32, {900, 700}, {300, 233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = scalerGradient(c.picture, c.format);
        const QImage scaled = PictureScaler::scaledDown(picture, c.target);
        ASSERT_EQ(scaled.size(), c.target);
        EXPECT_EQ(scaled.depth(), 32);
        EXPECT_EQ(scaled.hasAlphaChannel(), picture.hasAlphaChannel());
        const QImage whole =
            picture.convertToFormat(scaled.format()).scaled(c.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestChannelDifference(scaled, whole), 3);
    }
}

// Rows handed over a band at a time, as a decoder puts them out, are scaled to what the scaling
// of the whole picture gives, to a level of a channel, also for a picture of fine grain, where a
// band scaled on its own to its share of the scaled rows would take them from shifted rows. The
// scaling ends with a null picture when the rows cannot be had.
TEST(PictureScaler, ScalesRowsAsTheyComeAsTheWholePictureScales)
{
    QImage grain(1500, 1100, QImage::Format_RGB32);
    for (int y = 0; y < grain.height(); ++y) {
        for (int x = 0; x < grain.width(); ++x) {
            const quint32 noise = (quint32(x) * 2654435761u) ^ (quint32(y) * 2246822519u);
            grain.setPixel(x, y, qRgb(int(noise >> 24), int((noise >> 16) & 0xff), (x + y) & 0xff));
        }
    }
    struct Case {
        const char* name;
        QImage picture;
        QSize target;
    };
    const Case cases[] = {
        {"colour to the largest size", grain, {1024, 751}},
        {"colour to a tile", grain, {150, 110}},
        {"colour to its own width", grain, {1500, 700}},
        {"colour to its own size", grain, {1500, 1100}},
        {"grey", grain.convertToFormat(QImage::Format_Grayscale8), {700, 513}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int next = 0;
        const QImage scaled =
            PictureScaler::scaledFromRows(c.picture.size(), c.picture.format(), c.target, [&](QImage& band) {
                EXPECT_LE(band.height(), PictureScaler::kRowsPerBand);
                for (int row = 0; row < band.height(); ++row, ++next)
                    std::memcpy(band.scanLine(row), c.picture.constScanLine(next), size_t(band.bytesPerLine()));
                return true;
            });
        EXPECT_EQ(next, c.picture.height());
        ASSERT_EQ(scaled.size(), c.target);
        EXPECT_EQ(scaled.depth(), 32);
        const QImage whole = c.picture.convertToFormat(QImage::Format_RGB32)
                                 .scaled(c.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestChannelDifference(scaled, whole), 1);
    }
    int bands = 0;
    EXPECT_TRUE(PictureScaler::scaledFromRows(grain.size(), grain.format(), {150, 110}, [&](QImage&) {
                    return ++bands < 3;
                }).isNull());
    EXPECT_EQ(bands, 3);
}

// What the scaling holds beside the picture is counted before a pixel is decoded: a band and
// the scaled picture, never the picture a second time.
TEST(PictureScaler, CountsABandAndTheScaledPicture)
{
    const qint64 mib = 1024 * 1024;
    const QSize target(1024, 1024);
    struct Case {
        const char* name;
        QImage::Format format;
        QSize picture;
        QSize target;
        qint64 least;
        qint64 most;
    };
    const Case cases[] = {
        {"the scaling's own format: the scaled picture alone",
         QImage::Format_RGB32,
         {4096, 4096},
         target,
         4 * mib,
         4 * mib},
        {"16-bit colour and alpha: the scaled picture and a band",
         QImage::Format_RGBA64,
         {4096, 4096},
         target,
         4 * mib + 64 * 4096 * 12,
         4 * mib + 66 * 4096 * 12 + 64 * 1024},
        {"scaled far: the bands' picture is scaled further",
         QImage::Format_Grayscale8,
         {4096, 4096},
         {16, 16},
         16 * 1024 * 4 + 64 * 4096 * 5,
         16 * 1024 * 4 + 66 * 4096 * 5 + 2 * 16 * 16 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 held = PictureScaler::heldBytes(c.picture, c.format, c.target);
        EXPECT_GE(held, c.least);
        EXPECT_LE(held, c.most);
    }
}
