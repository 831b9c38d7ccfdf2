#include "foundation/PictureDecoder.h"
#include "catalogue/TestPicture.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureHeader.h"
#include "foundation/JpegSegments.h"
#include "foundation/PngChunks.h"
#include "ProgressiveJpeg.h"
#include "support/OpenWatch.h"
#include "support/ProcessEvents.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage filled(int width, int height, const QColor& colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The fewest bytes that pay for the pixels.
qint64 paidBytes(qint64 pixels)
{
    return (pixels - PictureDecoder::kCheapPixels + PictureDecoder::kPixelsPerByte - 1)
        / PictureDecoder::kPixelsPerByte;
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
        {"no shown size", paidFor(pictureBytes(filled(3000, 1500))), {}, {2048, 1024}},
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

// A kept picture's path that holds no regular file is neither opened, read nor waited on, and is
// removed as a refused picture is: a FIFO's open wakes a writer waiting on it (or, blocking, waits
// for one), and its reads wait for bytes that may never come, or never end, and the quit would
// wait for them.
TEST(PictureDecoder, TakesOnlyARegularFileAsAKeptPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.png");
    const QByteArray name = QFile::encodeName(path);
    for (const bool writerHolds : {false, true}) {
        SCOPED_TRACE(writerHolds ? "FIFO a writer holds open and sends nothing to" : "FIFO without a writer");
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        // Opened for reading and writing, a FIFO's end opens at once.
        const int writer = writerHolds ? ::open(name.constData(), O_RDWR | O_NONBLOCK) : -1;
        OpenWatch watch(path);
        std::future<QImage> read = std::async(std::launch::async, [&] { return PictureDecoder::decodeFile(path); });
        if (!processEventsUntil([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
            ADD_FAILURE() << "the read waits on the FIFO";
            // Ends the wait: a writer that comes and goes, or the one that held it.
            ::close(writerHolds ? writer : ::open(name.constData(), O_WRONLY | O_NONBLOCK));
        } else if (writer >= 0) {
            ::close(writer);
        }
        EXPECT_TRUE(read.get().isNull());
        EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
        EXPECT_FALSE(QFileInfo::exists(path));
        ::unlink(name.constData());
    }
}

// A decode is bounded by the bytes it would hold, its depth and channels counted: a picture the
// reader decodes scaled is held at about the size it is shown at, any other whole, with a band
// of it at 32 bits a pixel and the scaled picture. Only formats whose header tells what they decode to are
// taken. Pictures within the pixel count are refused when they would hold more than the bound,
// from the bytes, from a file (which is then removed), and as a picture to keep. Every picture
// weighs what a photograph of its pixels weighs: only what it holds decides.
TEST(PictureDecoder, BoundsTheBytesADecodeHolds)
{
    using P = UniformPng;
    const QSize largest(PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide);
    const QSize refused(0, 0); // a null image's
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize decoded;
    };
    const Case cases[] = {
        {"8-bit RGBA PNG at the pixel count, read scaled", uniformPngBytes(4096, 4096, 8, P::Rgba), largest},
        {"JPEG at the pixel count, read scaled", pictureBytes(filled(4096, 4096), "JPEG"), largest},
        {"8-bit grey PNG, held whole, under the bound", uniformPngBytes(3500, 3500, 8, P::Grey), largest},
        {"8-bit grey PNG at the pixel count, held whole", uniformPngBytes(4096, 4096, 8, P::Grey), largest},
        {"palette PNG at the pixel count", uniformPngBytes(4096, 4096, 8, P::Palette), largest},
        {"interlaced 8-bit RGBA PNG, held whole", uniformPngBytes(2048, 2048, 8, P::Rgba, true), largest},
        {"interlaced 8-bit RGBA PNG at the pixel count", uniformPngBytes(4096, 4096, 8, P::Rgba, true), refused},
        {"16-bit RGBA PNG under the bound", uniformPngBytes(1900, 1900, 16, P::Rgba), largest},
        // Within the bound by its pixels, the reader's bytes and the two scaled pictures (30 KB
        // short): over it with the band of rows it is scaled from.
        {"16-bit RGBA PNG over the bound by its band", uniformPngBytes(1982, 1982, 16, P::Rgba), refused},
        {"16-bit RGBA PNG at the pixel count", deepPngBytes(), refused},
        {"16-bit grey PNG at the pixel count", uniformPngBytes(4096, 4096, 16, P::Grey), refused},
        {"16-bit RGBA PNG smaller than shown", uniformPngBytes(300, 200, 16, P::Rgba), {300, 200}},
        {"probe's palette PNG", probePictureBytes("palette"), largest},
        {"probe's 16-bit grey PNG", probePictureBytes("grey16"), largest},
        {"probe's interlaced PNG", probePictureBytes("interlaced"), largest},
        // Its coefficients take 46 MB; those of the large one 27 MB.
        {"probe's heavy 3900x3900 progressive JPEG", probePictureBytes("heavy"), refused},
        {"probe's large 3000x3000 progressive JPEG", probePictureBytes("large"), largest},
        {"ICO naming 1x1, holding the 16-bit PNG", deepIcoBytes(), refused},
        {"ICO naming 256x256, holding the 16-bit PNG", probePictureBytes("ico-256"), refused},
        {"ICO holding a small PNG",
         QByteArray::fromStdString(ProbePictures::icoHolding(pngBytes(16).toStdString(), 16)), refused},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = paidFor(c.bytes);
        const QImage image = PictureDecoder::decode(bytes);
        EXPECT_EQ(image.size(), c.decoded);
        EXPECT_EQ(PictureDecoder::isPicture(bytes), c.decoded != refused);
        QFile file(dir.filePath("kept.pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(PictureDecoder::isPictureFile(file.fileName()), c.decoded != refused);
        EXPECT_EQ(PictureDecoder::decodeFile(file.fileName(), {150, 150}).isNull(), c.decoded == refused);
        EXPECT_EQ(file.exists(), c.decoded != refused);
    }
}

// Every 8-bit PNG in rows of grey, colour or colour with alpha up to 4096 on a side is taken,
// whatever its shape: one of colour is read scaled, holding the picture at the size it is shown at
// and a few of its rows, so that only a panorama held at some ten million pixels and more is
// refused; one of grey is held whole and scaled a band at a time.
TEST(PictureDecoder, TakesEvery8BitPngInRowsUpTo4096ASide)
{
    const QSize shapes[] = {{4096, 4096}, {2473, 1096}, {3024, 1349}, {4096, 1024}, {4096, 1025},
                            {4096, 64},   {1024, 4096}, {1096, 2473}, {64, 4096}};
    const struct {
        const char* name;
        UniformPng::ColourType type;
    } types[] = {{"grey", UniformPng::Grey}, {"colour", UniformPng::Rgb}, {"colour with alpha", UniformPng::Rgba}};
    const auto coversTheLargestShown = [](const QImage& image, const QSize& picture) {
        const int side = PictureDecoder::kLargestShownSide;
        return qMin(image.width(), image.height()) == qMin(side, qMin(picture.width(), picture.height()));
    };
    for (const QSize& shape : shapes) {
        for (const auto& type : types) {
            SCOPED_TRACE(testing::Message() << shape.width() << "x" << shape.height() << " " << type.name);
            const QImage image =
                PictureDecoder::decode(paidFor(uniformPngBytes(shape.width(), shape.height(), 8, type.type)));
            EXPECT_TRUE(coversTheLargestShown(image, shape)) << image.width() << "x" << image.height();
        }
    }
    const struct {
        const char* name;
        QByteArray bytes;
        bool taken;
    } pictures[] = {
        {"probe's screenshot of 2473x1096", probePictureBytes("wide"), true},
        {"probe's screenshot of 3024x1349", probePictureBytes("wider"), true},
        {"colour panorama of 9000x1000", paidFor(uniformPngBytes(9000, 1000, 8, UniformPng::Rgba)), true},
        {"colour panorama of 12000x1000", paidFor(uniformPngBytes(12000, 1000, 8, UniformPng::Rgba)), false},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDecoder::decode(c.bytes).isNull(), !c.taken);
        EXPECT_EQ(PictureDecoder::isPicture(c.bytes), c.taken);
    }
}

// A picture is taken or refused alike at every size it is shown at, as a picture to keep and
// from a kept file: a picture of extreme shape covers a small size with a scaled picture far
// wider than it is shown, and a band of all its rows. Every picture pays for its pixels.
TEST(PictureDecoder, TakesOrRefusesAPictureAtEverySize)
{
    QImage sliver(393256, 30, QImage::Format_Mono);
    sliver.fill(1);
    QImage strip(20000, 40, QImage::Format_Indexed8);
    strip.setColorTable({qRgb(0x8a, 0x3b, 0x2e)});
    strip.fill(0);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        {"1-bit PNG of 393256x30", paidFor(pictureBytes(sliver)), false},
        {"1-bit BMP of 393256x30", paidFor(pictureBytes(sliver, "BMP")), false},
        {"palette BMP of 20000x40", pictureBytes(strip, "BMP"), true},
        {"grey PNG of 4096x4096", paidFor(uniformPngBytes(4096, 4096, 8, UniformPng::Grey)), true},
        {"wide RGB PNG", uniformPngBytes(4096, 64, 8, UniformPng::Rgb), true},
    };
    const QSize sizes[] = {{1, 1}, {16, 16}, {64, 48}, {200, 200}, {1024, 29}, {}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDecoder::isPicture(c.bytes), c.taken);
        for (const QSize& shown : sizes) {
            SCOPED_TRACE(testing::Message() << shown.width() << "x" << shown.height());
            EXPECT_EQ(PictureDecoder::decode(c.bytes, shown).isNull(), !c.taken);
        }
        QFile file(dir.filePath("kept.pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(PictureDecoder::decodeFile(file.fileName(), {64, 48}).isNull(), !c.taken);
        EXPECT_EQ(PictureDecoder::isPictureFile(file.fileName()), c.taken);
        EXPECT_EQ(file.exists(), c.taken);
    }
}

// A JPEG whose scans would walk its blocks over and over is refused: one that repeats a
// refinement scan (a step that does not follow), one of more scans than a picture has, and one
// whose consistent scans walk more blocks than the bound, or than its bytes pay for (ten passes
// over three components of the pixels they pay for). Pictures of the usual scans, and of many
// scans over few blocks or paid for, are taken.
TEST(PictureDecoder, RefusesJpegsWhoseScansRunAway)
{
    const QSize largest(PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide);
    const QSize refused(0, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize decoded;
    };
    const auto jpeg = [](const std::string& bytes) { return QByteArray::fromStdString(bytes); };
    const Case cases[] = {
        {"probe's 300 repeated refinement scans", probePictureBytes("scans-300"), refused},
        {"128 scans of a small picture", jpeg(ProgressiveJpeg::coefficientApart(64, 64, true)), refused},
        {"64 scans over 4096x4096 blocks", paidFor(jpeg(ProgressiveJpeg::coefficientApart(4096, 4096, false))),
         refused},
        {"64 scans over 512x512 blocks", jpeg(ProgressiveJpeg::coefficientApart(512, 512, false)), {512, 512}},
        // 64 walks over 2048 x 2048 grey pixels, whose bytes pay for the pixels but 30 walks only.
        {"64 scans over 2048x2048 blocks, their pixels paid for",
         weighing(jpeg(ProgressiveJpeg::coefficientApart(2048, 2048, false)), paidBytes(2048 * 2048)), refused},
        {"64 scans over 2048x2048 blocks, paid for",
         paidFor(jpeg(ProgressiveJpeg::coefficientApart(2048, 2048, false))),
         {1024, 1024}},
        {"usual scans of a grey 3500x3500", paidFor(jpeg(ProgressiveJpeg::bytes(3500, 3500, ProgressiveJpeg::Grey))),
         largest},
        {"usual scans of a 4:2:0 3000x3000",
         paidFor(jpeg(ProgressiveJpeg::bytes(3000, 3000, ProgressiveJpeg::Colour420))), largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDecoder::decode(c.bytes).size(), c.decoded);
        EXPECT_EQ(PictureDecoder::isPicture(c.bytes), c.decoded != refused);
    }
}

namespace {

// A picture and the size it decodes to with no shown size; an empty size for one refused.
struct Decodes {
    const char* name;
    QByteArray bytes;
    QSize decoded;
};

// Each picture is decoded to its size or refused, from its bytes and kept in a file, which a
// refused one leaves removed.
void expectDecodes(const std::vector<Decodes>& cases)
{
    QTemporaryDir dir;
    for (const Decodes& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = c.decoded.isEmpty();
        EXPECT_EQ(PictureDecoder::decode(c.bytes).size(), c.decoded);
        EXPECT_EQ(PictureDecoder::isPicture(c.bytes), !refused);
        QFile file(dir.filePath("kept.pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(PictureDecoder::decodeFile(file.fileName(), {150, 150}).isNull(), refused);
        EXPECT_EQ(file.exists(), !refused);
    }
}

} // namespace

// A JPEG is counted by the frame libjpeg decodes, which holds every coefficient of a progressive
// picture or of one whose components come in scans of their own: one whose coefficients are more
// than a decode may hold is refused, though a baseline frame of its size hides in a comment
// behind a stuffed zero (0xFF 0x00, which libjpeg passes over), as the probe's pictures are.
// Smaller ones are taken.
TEST(PictureDecoder, CountsAJpegByTheFrameLibjpegDecodes)
{
    const QSize largest(PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide);
    const QSize refused(0, 0);
    const auto hidden = [](const std::string& jpeg) {
        return paidFor(QByteArray::fromStdString(ProbePictures::withHiddenFrame(jpeg)));
    };
    expectDecodes({
        {"probe's progressive 4000x3000 behind a baseline frame", probePictureBytes("hidden-frame"), refused},
        {"probe's 4000x3000 in scans of one component", probePictureBytes("components-apart"), refused},
        {"progressive 3000x3000 behind a baseline frame",
         hidden(ProgressiveJpeg::bytes(3000, 3000, ProgressiveJpeg::Colour420)), largest},
        {"3000x3000 in scans of one component",
         paidFor(QByteArray::fromStdString(ProgressiveJpeg::componentsApart(3000, 3000))), largest},
    });
}

// A picture larger than a cheap one that names more pixels than its bytes pay for is refused
// before it is decoded, and not kept, where a photograph or drawn artwork of the same size is
// taken: each view of a kept picture decodes it again, and the pictures of flat colour that do
// name so many cost a tenth of a second and more to decode for a few kilobytes.
TEST(PictureDecoder, RefusesAPictureThatNamesMorePixelsThanItsBytesPayFor)
{
    const QSize largest(PictureDecoder::kLargestShownSide, PictureDecoder::kLargestShownSide);
    const QSize refused(0, 0);
    const QByteArray grey = uniformPngBytes(2048, 2048, 8, UniformPng::Grey);
    expectDecodes({
        {"probe's palette PNG", probePictureBytes("palette"), refused},
        {"probe's 16-bit grey PNG", probePictureBytes("grey16"), refused},
        {"probe's interlaced PNG", probePictureBytes("interlaced"), refused},
        {"probe's 3900x3900 progressive JPEG", probePictureBytes("progressive"), refused},
        {"flat 8-bit RGBA PNG of 4096x4096", uniformPngBytes(4096, 4096, 8, UniformPng::Rgba), refused},
        {"flat grey PNG weighing what pays for it", weighing(grey, paidBytes(2048 * 2048)), largest},
        {"flat grey PNG a byte lighter", weighing(grey, paidBytes(2048 * 2048) - 1), refused},
        {"flat PNG of as many pixels as are cheap", uniformPngBytes(2048, 512, 8, UniformPng::Rgb), {2048, 512}},
        {"detailed photograph", QByteArray::fromStdString(ProgressiveJpeg::grainy(1500, 1500, 40, 75)), largest},
        {"smooth photograph", QByteArray::fromStdString(ProgressiveJpeg::grainy(2500, 2500, 8, 75)), largest},
        {"drawn artwork, PNG", pictureBytes(drawnArtwork(2500)), largest},
        {"drawn artwork, JPEG", pictureBytes(drawnArtwork(2500), "JPEG", 90), largest},
    });
}

// A picture whose data ends early is refused, kept or not, where the JPEG reader would fill what
// it lacks with grey.
TEST(PictureDecoder, RefusesAPictureWhoseDataEndsEarly)
{
    const auto firstHalf = [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); };
    QImage noise(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (x * y) & 0xff));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline JPEG", firstHalf(pictureBytes(noise, "JPEG"))},
        {"progressive JPEG", probePictureBytes("truncated")},
        {"PNG", firstHalf(pictureBytes(noise, "PNG"))},
        {"BMP", firstHalf(pictureBytes(noise, "BMP"))},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(PictureDecoder::decode(c.bytes, {200, 200}).isNull());
        EXPECT_FALSE(PictureDecoder::isPicture(c.bytes));
        QFile file(dir.filePath("kept.pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(PictureDecoder::decodeFile(file.fileName(), {200, 200}).isNull());
        EXPECT_FALSE(file.exists());
    }
}

namespace {

QByteArray fromStd(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

bool isReady(const std::future<QImage>& decode)
{
    return decode.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

int segmentsOf(const std::string& jpeg)
{
    QByteArray bytes = fromStd(jpeg);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return JpegSegments::walk(buffer).segments;
}

// Counts the bytes read from it, and the times its size is asked.
class CountingBuffer : public QBuffer {
public:
    explicit CountingBuffer(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }
    qint64 bytesRead() const { return m_read; }
    int sizeAsks() const { return m_sizeAsks; }
    qint64 size() const override
    {
        ++m_sizeAsks;
        return QBuffer::size();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = QBuffer::readData(data, maxSize);
        m_read += qMax<qint64>(read, 0);
        return read;
    }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
    mutable int m_sizeAsks = 0;
};

qint64 bytesReadDecoding(const QByteArray& bytes)
{
    CountingBuffer device(bytes);
    EXPECT_TRUE(PictureDecoder::decode(device).isNull());
    return device.bytesRead();
}

int sizeAsksDecoding(const std::string& picture)
{
    CountingBuffer device(fromStd(picture));
    EXPECT_FALSE(PictureDecoder::decode(device, {150, 150}).isNull());
    return device.sizeAsks();
}

} // namespace

// A picture of more segments outside its scans, chunks in front of its image data, or text than
// any real one has is refused before a library reads its header, kept or not: Qt's JPEG reader
// keeps every segment in front of the frame, walking the list of those kept for each, and libpng
// inflates and keeps every text before it tells the picture's size. Pictures within the bounds are
// taken.
TEST(PictureDecoder, RefusesPicturesOfMoreSegmentsChunksOrTextThanAnyHas)
{
    const std::string jpeg = ProgressiveJpeg::bytes(256, 256, ProgressiveJpeg::Colour420);
    const int segments = JpegSegments::kMaxSegments - segmentsOf(jpeg);
    const std::string png = UniformPng::bytes(64, 64, 8, UniformPng::Rgb);
    const int chunks = PngChunks::kMaxChunksBeforeImage - 1; // the header chunk's
    const size_t text = PngChunks::kMaxTextBytes;
    const size_t keyword = 8; // the test texts' "Comment" and its end
    using P = ProbePictures;
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
    };
    const Case cases[] = {
        {"comments in front of the frame, at the bound", P::withSegments(jpeg, segments, 0xFE), true},
        {"comments in front of the frame, one over", P::withSegments(jpeg, segments + 1, 0xFE), false},
        {"APP1 segments in front of the frame, one over", P::withSegments(jpeg, segments + 1, 0xE1), false},
        {"comments between the scans, at the bound", P::withSegments(jpeg, segments, 0xFE, true), true},
        {"comments between the scans, one over", P::withSegments(jpeg, segments + 1, 0xFE, true), false},
        {"comments behind a stuffed zero, at the bound", P::withStuffedComments(jpeg, 1, segments), true},
        {"comments behind a stuffed zero, one over", P::withStuffedComments(jpeg, 1, segments + 1), false},
        {"chunks in front of the image data, at the bound", P::withTexts(png, chunks, "tEXt", 1), true},
        {"chunks in front of the image data, one over", P::withTexts(png, chunks + 1, "tEXt", 1), false},
        {"zTXt at the bound", P::withTexts(png, 1, "zTXt", text), true},
        {"zTXt a byte over", P::withTexts(png, 1, "zTXt", text + 1), false},
        {"iTXt at the bound", P::withTexts(png, 1, "iTXt", text), true},
        {"iTXt a byte over", P::withTexts(png, 1, "iTXt", text + 1), false},
        {"tEXt at the bound", P::withTexts(png, 1, "tEXt", text - keyword), true},
        {"tEXt a byte over", P::withTexts(png, 1, "tEXt", text - keyword + 1), false},
        {"texts at the bound together", P::withTexts(png, 4, "zTXt", text / 4), true},
        {"texts over the bound together", P::withTexts(png, 4, "zTXt", text / 4 + 1), false},
        {"zTXt after the image data, a byte over", P::withTexts(png, 1, "zTXt", text + 1, true), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = fromStd(c.bytes);
        EXPECT_EQ(PictureDecoder::decode(bytes, {150, 150}).isNull(), !c.taken);
        QFile file(dir.filePath("kept.pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(PictureDecoder::isPictureFile(file.fileName()), c.taken);
        EXPECT_EQ(file.exists(), c.taken);
    }
}

// A picture refused for its segments, chunks or text costs what the bound lets through, however
// many it holds: twice as many are not read.
TEST(PictureDecoder, ARefusedPictureCostsTheBoundNotWhatItHolds)
{
    const std::string jpeg = ProgressiveJpeg::bytes(2048, 2048, ProgressiveJpeg::Colour420);
    const std::string png = UniformPng::bytes(64, 64, 8, UniformPng::Rgb);
    const size_t bomb = 7900000; // some 7.7 KB of zTXt
    struct Case {
        const char* name;
        std::function<std::string(int)> picture;
        int count;
    };
    const Case cases[] = {
        {"comments in front of the frame", [&](int n) { return ProbePictures::withSegments(jpeg, n, 0xFE); }, 20000},
        {"APP1 segments between the scans",
         [&](int n) { return ProbePictures::withSegments(jpeg, n, 0xE1, true); }, 20000},
        {"comments behind stuffed zeros", [&](int n) { return ProbePictures::withStuffedComments(jpeg, n); }, 2},
        {"zTXt chunks", [&](int n) { return ProbePictures::withTexts(png, n, "zTXt", bomb); }, 20},
        {"iTXt chunks", [&](int n) { return ProbePictures::withTexts(png, n, "iTXt", bomb); }, 20},
        {"empty image data chunks after the image data",
         [&](int n) { return ProbePictures::withChunks(png, n, UniformPng::chunk("IDAT", std::string()), true); },
         4 * PngChunks::kMaxChunks},
        {"unknown chunks after the image data",
         [&](int n) { return ProbePictures::withChunks(png, n, UniformPng::chunk("prVt", "x"), true); },
         4 * PngChunks::kMaxChunks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray some = fromStd(c.picture(c.count));
        const qint64 read = bytesReadDecoding(some);
        EXPECT_LT(read, some.size());
        EXPECT_EQ(bytesReadDecoding(fromStd(c.picture(2 * c.count))), read);
    }
}

// A decode asks the size of its bytes no more often for a picture of more chunks: Qt's PNG reader
// asks it at each of its reads past the image data, and a kept file asks the system each time.
TEST(PictureDecoder, AsksTheSizeOfItsBytesOnce)
{
    const std::string png = UniformPng::bytes(64, 64, 8, UniformPng::Rgb);
    const int few = sizeAsksDecoding(ProbePictures::withTexts(png, 10, "tEXt", 1, true));
    EXPECT_EQ(sizeAsksDecoding(ProbePictures::withTexts(png, 2000, "tEXt", 1, true)), few);
    EXPECT_EQ(few, 1);
}

namespace {

// A picture's bytes that stop coming at a given offset until released, as a read stuck on a slow
// disk; counts the reads begun after the release.
class StallingBuffer : public QBuffer {
public:
    StallingBuffer(const QByteArray& bytes, qint64 stallAt)
        : m_bytes(bytes)
        , m_stallAt(stallAt)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }
    bool stalled() const { return m_stalled; }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    int readsAfterRelease() const { return m_readsAfter; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::unique_lock lock(m_lock);
        if (m_released) {
            ++m_readsAfter;
        } else if (pos() + maxSize > m_stallAt) {
            m_stalled = true;
            m_wake.wait(lock, [&] { return m_released; });
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    QByteArray m_bytes;
    const qint64 m_stallAt;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_readsAfter{0};
};

QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (x * y) & 0xff));
    return image;
}

} // namespace

// At the application's end a decode under way reads no further than the read it is in, whatever
// library reads it: the quit waits for that read, not for the picture's end. It gives no picture.
TEST(PictureDecoder, ADecodeUnderWayEndsAtItsNextReadAtTheApplicationsEnd)
{
    PictureDecodeSlots& decodes = PictureDecodeSlots::shared();
    ASSERT_EQ(decodes.busy(), 0);
    const std::shared_ptr<void> reopen(nullptr, [&](void*) { decodes.setClosed(false); });
    const QImage picture = noise(1024);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"PNG", pictureBytes(picture)},
        {"BMP", pictureBytes(picture, "BMP")},
        {"JPEG", pictureBytes(picture, "JPEG", 95)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StallingBuffer device(c.bytes, c.bytes.size() / 2);
        std::future<QImage> decode =
            std::async(std::launch::async, [&] { return PictureDecoder::decode(device, {200, 200}); });
        ASSERT_TRUE(processEventsUntil([&] { return device.stalled(); }));
        decodes.setClosed(true);
        device.release();
        ASSERT_TRUE(processEventsUntil([&] { return isReady(decode); }));
        EXPECT_TRUE(decode.get().isNull());
        EXPECT_EQ(device.readsAfterRelease(), 0);
        decodes.setClosed(false);
    }
}

namespace {

// Ends the test run with a failure when the main thread has not come back within the patient
// bound: a main thread that waited for a slot would otherwise hang it.
class MainThreadWatch {
public:
    MainThreadWatch()
        : m_watch(std::async(std::launch::async, [this] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatientWaitMs);
            while (!m_back && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!m_back) {
                std::fprintf(stderr, "the main thread waited for a decode slot\n");
                std::_Exit(EXIT_FAILURE);
            }
        }))
    {
    }
    ~MainThreadWatch() { m_back = true; }

private:
    std::atomic<bool> m_back{false};
    std::future<void> m_watch;
};

} // namespace

// While every slot is taken, a decode off the main thread waits for one; the main thread's
// decode does not, nor does a picture refused from its header.
TEST(PictureDecoder, DecodesAFewAtOnceOffTheMainThread)
{
    PictureDecodeSlots& decodes = PictureDecodeSlots::shared();
    ASSERT_EQ(decodes.count(), PictureDecoder::kMaxDecodesAtOnce);
    ASSERT_EQ(decodes.busy(), 0);
    // Declared before the slots, which a failed step thus gives back before waiting for these.
    std::future<QImage> waiting;
    std::future<QImage> refused;
    // Every slot taken, as by as many decodes under way.
    std::vector<std::unique_ptr<PictureDecodeSlots::Held>> held;
    for (int i = 0; i < decodes.count(); ++i)
        held.push_back(std::make_unique<PictureDecodeSlots::Held>(decodes));

    const QByteArray picture = pngBytes(64);
    waiting = std::async(std::launch::async, [&] { return PictureDecoder::decode(picture); });
    ASSERT_TRUE(processEventsUntil([&] { return decodes.waiting() == 1; }));
    refused = std::async(std::launch::async, [] { return PictureDecoder::decode(deepPngBytes()); });
    EXPECT_TRUE(processEventsUntil([&] { return isReady(refused); }));
    {
        MainThreadWatch watch;
        EXPECT_EQ(PictureDecoder::decode(picture).size(), QSize(64, 64));
    }
    EXPECT_FALSE(isReady(waiting));
    EXPECT_EQ(decodes.waiting(), 1);

    held.pop_back();
    ASSERT_TRUE(processEventsUntil([&] { return isReady(waiting); }));
    EXPECT_EQ(waiting.get().size(), QSize(64, 64));
    EXPECT_TRUE(refused.get().isNull());
    EXPECT_EQ(decodes.busy(), decodes.count() - 1);
}

// Decodes off the main thread wait while the bytes they count would take the bytes held beyond
// the bound: a small picture goes by a large one that waits.
TEST(PictureDecoder, DecodesAtOnceHoldNoMoreThanTheBound)
{
    PictureDecodeSlots& decodes = PictureDecodeSlots::shared();
    ASSERT_EQ(decodes.budget(), PictureDecoder::kMaxDecodeBytes);
    ASSERT_EQ(decodes.busy(), 0);
    // Held whole and scaled: 4 MB of grey, a band of it at 32 bits a pixel and the 1024 x 1024
    // picture it is scaled to.
    const QByteArray wide = paidFor(uniformPngBytes(2000, 2000, 8, UniformPng::Grey));
    std::future<QImage> large;
    {
        // A decode under way that holds all but a megabyte of the bound.
        const PictureDecodeSlots::Held nearlyAll(decodes, decodes.budget() - 1024 * 1024);
        large = std::async(std::launch::async, [&] { return PictureDecoder::decode(wide); });
        ASSERT_TRUE(processEventsUntil([&] { return decodes.waiting() == 1; }));
        const QImage small = std::async(std::launch::async, [] { return PictureDecoder::decode(pngBytes(64)); }).get();
        EXPECT_EQ(small.size(), QSize(64, 64));
        EXPECT_FALSE(isReady(large));
    }
    ASSERT_TRUE(processEventsUntil([&] { return isReady(large); }));
    EXPECT_EQ(large.get().size(), QSize(1024, 1024));
    EXPECT_EQ(decodes.busy(), 0);
    EXPECT_EQ(decodes.heldBytes(), 0);
}

// At the application's end the slots close: the decodes waiting for one, and those that come
// later, give a null image at once, and a kept picture whose decode was not run stays kept.
TEST(PictureDecoder, ClosedSlotsCancelTheDecodesStillWaiting)
{
    PictureDecodeSlots& decodes = PictureDecodeSlots::shared();
    ASSERT_EQ(decodes.busy(), 0);
    // The slots open again for the tests after this one, whatever step fails.
    const std::shared_ptr<void> reopen(nullptr, [&](void*) { decodes.setClosed(false); });
    QTemporaryDir dir;
    QFile kept(dir.filePath("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(pngBytes(64));
    kept.close();
    const QByteArray picture = pngBytes(64);
    std::vector<std::future<QImage>> waiting;
    {
        std::vector<std::unique_ptr<PictureDecodeSlots::Held>> held;
        for (int i = 0; i < decodes.count(); ++i)
            held.push_back(std::make_unique<PictureDecodeSlots::Held>(decodes));
        for (int i = 0; i < 6; ++i)
            waiting.push_back(std::async(std::launch::async, [&] { return PictureDecoder::decode(picture); }));
        waiting.push_back(std::async(std::launch::async, [&] { return PictureDecoder::decodeFile(kept.fileName()); }));
        ASSERT_TRUE(processEventsUntil([&] { return decodes.waiting() == int(waiting.size()); }));

        decodes.setClosed(true);
        for (std::future<QImage>& decode : waiting) {
            ASSERT_TRUE(processEventsUntil([&] { return isReady(decode); }));
            EXPECT_TRUE(decode.get().isNull());
        }
        EXPECT_EQ(decodes.waiting(), 0);
        EXPECT_TRUE(std::async(std::launch::async, [&] { return PictureDecoder::decode(picture); }).get().isNull());
        EXPECT_TRUE(kept.exists());
        // The decodes under way give their slots back as ever.
    }
    EXPECT_EQ(decodes.busy(), 0);
    decodes.setClosed(false);
    EXPECT_EQ(std::async(std::launch::async, [&] { return PictureDecoder::decodeFile(kept.fileName()); }).get().size(),
              QSize(64, 64));
}

// A progressive JPEG holds every coefficient of the picture, by its components' sampling;
// a sequential one holds none. What has no frame header is no JPEG to decode.
TEST(JpegSegments, CountsWhatTheReaderHoldsBeyondItsPixels)
{
    const QSize size(1024, 512);
    const QImage image = filled(size.width(), size.height());
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
    }
    // The same frame with every component at full resolution (no subsampling).
    QByteArray fullComponents = progressive;
    const qsizetype frame = fullComponents.indexOf("\xff\xc2");
    ASSERT_GT(frame, 0);
    for (int component = 0; component < 3; ++component)
        fullComponents[frame + 11 + 3 * component] = 0x11;
    const qint64 oneMiB = 1024 * 1024;
    using O = JpegSegments::Outcome;
    struct Case {
        const char* name;
        QByteArray bytes;
        O outcome;
        qint64 coefficients;
    };
    const Case cases[] = {
        // 4:2:0: the luma's 128 × 64 blocks of 128 bytes, and a quarter of that for each chroma.
        {"progressive, subsampled", progressive, O::Taken, oneMiB + oneMiB / 2},
        {"progressive, full components", fullComponents, O::Taken, 3 * oneMiB},
        {"sequential", pictureBytes(image, "JPEG"), O::Taken, 0},
        {"cut before its frame header", progressive.left(frame), O::NoFrame, 0},
        {"PNG", pngBytes(8), O::NoJpeg, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const JpegSegments::Walk walk = JpegSegments::walk(buffer);
        EXPECT_EQ(walk.outcome, c.outcome);
        EXPECT_EQ(walk.frame.coefficientBytes(), c.coefficients);
        if (c.outcome == O::Taken) {
            EXPECT_EQ(walk.frame.size, size);
        }
        EXPECT_EQ(buffer.pos(), 0);
    }
    EXPECT_TRUE(PictureHeader::isInterlacedPng(uniformPngBytes(40, 30, 8, UniformPng::Rgb, true)));
    EXPECT_FALSE(PictureHeader::isInterlacedPng(uniformPngBytes(40, 30, 8, UniformPng::Rgb)));
    EXPECT_FALSE(PictureHeader::isInterlacedPng(progressive));
}
