#include "DemoRouter.h"
#include "ProbePictures.h"
#include "UniformPng.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>
#include <httplib.h>

// In a probe's mode every picture the service answers is replaced, and nothing else is.
TEST(DemoPictureAnswer, ReplacesEveryPictureAndNothingElse)
{
    const std::optional<ProbePictures::Answer> oversized = ProbePictures::forMode("oversized");
    ASSERT_TRUE(oversized);
    EXPECT_FALSE(ProbePictures::forMode("unknown"));

    DemoRouter router;
    router.handlePrefix("/demo-img/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("BM-a-small-picture", "image/bmp");
    });
    router.handle("/list", "", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":1}", "application/json");
    });
    router.setPictureAnswer(oversized->body, oversized->contentType);
    const int port = router.bind(0);
    ASSERT_GT(port, 0);
    router.start();

    httplib::Client client("127.0.0.1", port);
    const auto picture = client.Get("/demo-img/list1.bmp");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(picture->body, *oversized->body);
    const auto list = client.Get("/list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "{\"status\":1}");
    router.stop();

    // A PNG of about a hundred kilobytes that names 5600 × 5600 pixels.
    QByteArray bytes = QByteArray::fromStdString(picture->body);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buffer).size(), QSize(5600, 5600));
    EXPECT_LT(bytes.size(), 200 * 1024);
}

// A port named for the service is refused while another server listens there, though that one
// lets others share its port: the service's answers are its own or none.
TEST(DemoRouterPort, ANamedPortIsRefusedWhileAnotherServerListensThere)
{
    DemoRouter first;
    const int port = first.bind(0);
    ASSERT_GT(port, 0);
    DemoRouter second;
    EXPECT_EQ(second.bind(port), -1);
}

// A one-colour PNG reads back in every form it is written in, at its size, depth and colour;
// the "deep" answer names 4096 × 4096 pixels of 16 bits a channel in under 200 KB.
TEST(DemoPictureAnswer, UniformPngsReadBackInEveryForm)
{
    struct Case {
        int bitDepth;
        UniformPng::ColourType type;
        bool interlaced;
        QImage::Format format;
        QColor colour;
    };
    const QColor rgb(0x8a, 0x3b, 0x2e);
    const QColor grey(0x4f, 0x4f, 0x4f);
    const Case cases[] = {
        {8, UniformPng::Rgb, false, QImage::Format_RGB32, rgb},
        {8, UniformPng::Rgba, true, QImage::Format_ARGB32, rgb},
        {8, UniformPng::Grey, false, QImage::Format_Grayscale8, grey},
        {8, UniformPng::GreyAlpha, true, QImage::Format_ARGB32, grey},
        {8, UniformPng::Palette, false, QImage::Format_Indexed8, rgb},
        {16, UniformPng::Rgb, true, QImage::Format_RGBX64, rgb},
        {16, UniformPng::Rgba, false, QImage::Format_RGBA64, rgb},
        {16, UniformPng::Grey, false, QImage::Format_Grayscale16, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitDepth << " bits, colour type " << int(c.type) << ", interlaced "
                                        << c.interlaced);
        QByteArray bytes = QByteArray::fromStdString(UniformPng::bytes(37, 23, c.bitDepth, c.type, c.interlaced));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(37, 23)) << reader.errorString().toStdString();
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.pixelColor(36, 22), c.colour);
    }

    const std::optional<ProbePictures::Answer> deep = ProbePictures::forMode("deep");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->contentType, "image/png");
    QByteArray bytes = QByteArray::fromStdString(*deep->body);
    EXPECT_LT(bytes.size(), 200 * 1024);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.size(), QSize(4096, 4096));
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGBA64);
}

// The misbehaving PNGs name what their reader decodes to; the icons name one size in their
// directory and hold the "deep" PNG, which decodes to another. The screenshots are ordinary
// pictures of 8 bits a channel with alpha.
TEST(DemoPictureAnswer, HostileAnswersNameWhatTheProbeExpects)
{
    struct Case {
        const char* mode;
        const char* contentType;
        QSize named;
        QImage::Format format;
        int maxBytes;
    };
    const Case cases[] = {
        {"palette", "image/png", {2896, 2896}, QImage::Format_Indexed8, 10 * 1024},
        {"grey16", "image/png", {2896, 2896}, QImage::Format_Grayscale16, 32 * 1024},
        {"interlaced", "image/png", {2048, 2048}, QImage::Format_ARGB32, 200 * 1024},
        {"ico", "image/x-icon", {1, 1}, QImage::Format_ARGB32, 200 * 1024},
        {"ico-256", "image/x-icon", {256, 256}, QImage::Format_ARGB32, 200 * 1024},
        {"wide", "image/png", {2473, 1096}, QImage::Format_ARGB32, 260 * 1024},
        {"wider", "image/png", {3024, 1349}, QImage::Format_ARGB32, 260 * 1024},
    };
    const std::string deep = *ProbePictures::forMode("deep")->body;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::optional<ProbePictures::Answer> answer = ProbePictures::forMode(c.mode);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->contentType, c.contentType);
        QByteArray bytes = QByteArray::fromStdString(*answer->body);
        EXPECT_LT(bytes.size(), c.maxBytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.size(), c.named);
        EXPECT_EQ(reader.imageFormat(), c.format);
        if (QByteArray(c.contentType) == "image/x-icon") {
            EXPECT_EQ(answer->body->substr(22), deep);
        }
    }
    EXPECT_TRUE(QByteArray::fromStdString(*ProbePictures::forMode("interlaced")->body).at(28) == 1);
}
