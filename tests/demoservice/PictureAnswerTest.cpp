#include "DemoRouter.h"
#include "ProbePictures.h"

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
