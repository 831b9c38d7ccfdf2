#include "foundation/PictureDecoder.h"
#include "catalogue/TestPicture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage filled(int width, int height, const QColor& colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Pictures are decoded to cover the size they are shown at, never larger than they are; with no
// shown size, at most at the window's longer side.
TEST(PictureDecoder, DecodesAtTheShownSize)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize shown;
        QSize decoded;
    };
    const Case cases[] = {
        {"PNG larger than shown", pictureBytes(filled(1200, 600)), {150, 150}, {300, 150}},
        {"JPEG larger than shown", pictureBytes(filled(900, 900), "JPEG"), {120, 120}, {120, 120}},
        {"BMP larger than shown", pictureBytes(filled(400, 200), "BMP"), {100, 100}, {200, 100}},
        {"smaller than shown", pictureBytes(filled(60, 40)), {150, 150}, {60, 40}},
        {"no shown size", pictureBytes(filled(3000, 1500)), {}, {2048, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = PictureDecoder::decode(c.bytes, c.shown);
        EXPECT_EQ(image.size(), c.decoded);
        // JPEG keeps the colour only nearly.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        const QColor expected(Qt::darkCyan);
        EXPECT_LE(qAbs(centre.red() - expected.red()) + qAbs(centre.green() - expected.green())
                      + qAbs(centre.blue() - expected.blue()),
                  12);
        EXPECT_TRUE(PictureDecoder::isPicture(c.bytes));
    }
}

// Bytes that are no picture, and a picture whose header names more pixels than a picture may
// have, are refused: a null image, from the bytes and from a file alike.
TEST(PictureDecoder, RefusesWhatIsNoPictureOrTooLarge)
{
    QByteArray truncated = pngBytes(64);
    truncated.chop(truncated.size() / 2);
    const QByteArray refused[] = {oversizedPngBytes(), QByteArray("<html>busy</html>"), truncated, QByteArray()};
    QTemporaryDir dir;
    for (const QByteArray& bytes : refused) {
        SCOPED_TRACE(bytes.left(16).toHex().toStdString());
        EXPECT_TRUE(PictureDecoder::decode(bytes).isNull());
        EXPECT_FALSE(PictureDecoder::isPicture(bytes));
        QFile file(dir.filePath("kept.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(PictureDecoder::decodeFile(file.fileName()).isNull());
    }
    // The content tells the format, whatever the kept file's suffix says.
    QFile kept(dir.filePath("kept.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write(pngBytes(8));
    kept.close();
    EXPECT_EQ(PictureDecoder::decodeFile(kept.fileName()).size(), QSize(8, 8));
    EXPECT_TRUE(PictureDecoder::decodeFile(dir.filePath("missing.png")).isNull());
}
