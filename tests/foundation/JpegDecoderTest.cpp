#include "foundation/JpegDecoder.h"
#include "ProgressiveJpeg.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// The frame the walk finds in the JPEG.
JpegSegments::Frame walkedFrame(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return JpegSegments::walk(buffer).frame;
}

JpegDecoder::Result decodeCounted(const QByteArray& bytes, const JpegSegments::Frame& frame,
                                  const std::function<bool()>& stop = {})
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const qint64 pixels = qint64(frame.size.width()) * frame.size.height();
    return JpegDecoder::decode(buffer, frame, {256, 256}, {64LL * 1024 * 1024, JpegDecoder::blockVisitsFor(pixels)},
                               stop);
}

JpegDecoder::Result decodeUntil(const QByteArray& bytes, int stopAt, int* asked)
{
    *asked = 0;
    return decodeCounted(bytes, walkedFrame(bytes), [&] { return ++*asked >= stopAt; });
}

} // namespace

// A decode asks its stop function between rows of blocks, while it reads the scans and while it
// puts out the rows, and ends undecoded (not refused) as soon as it says so.
TEST(JpegDecoder, StopsWhenAsked)
{
    const QByteArray bytes = QByteArray::fromStdString(ProgressiveJpeg::bytes(2048, 2048, ProgressiveJpeg::Colour420));
    int asks = 0;
    const JpegDecoder::Result whole = decodeUntil(bytes, INT_MAX, &asks);
    ASSERT_EQ(whole.outcome, JpegDecoder::Outcome::Decoded);
    EXPECT_EQ(whole.image.size(), QSize(256, 256));
    // Ten scans of 128 rows of blocks, then 256 rows put out at an eighth of the size.
    ASSERT_GT(asks, 10 * 128 + 256);
    for (int stopAt : {1, 10 * 128, asks - 1}) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        const JpegDecoder::Result stopped = decodeUntil(bytes, stopAt, &asked);
        EXPECT_EQ(stopped.outcome, JpegDecoder::Outcome::Stopped);
        EXPECT_TRUE(stopped.image.isNull());
        EXPECT_EQ(asked, stopAt);
    }
}

// A picture is decoded only when libjpeg reads the frame it was counted by: whatever libjpeg
// holds (a buffered picture's coefficients above all) follows from the size, progression,
// components and sampling of the frame it reads, and from the components of the first scan.
TEST(JpegDecoder, RefusesAFrameOtherThanTheOneCounted)
{
    const QByteArray bytes = QByteArray::fromStdString(ProgressiveJpeg::bytes(512, 384, ProgressiveJpeg::Colour420));
    const JpegSegments::Frame walked = walkedFrame(bytes);
    ASSERT_TRUE(walked.progressive);
    ASSERT_EQ(walked.components.size(), 3);
    ASSERT_EQ(walked.firstScanComponents, 3);
    struct Case {
        const char* name;
        std::function<void(JpegSegments::Frame&)> change;
        bool decoded;
    };
    const Case cases[] = {
        {"the frame walked", [](JpegSegments::Frame&) {}, true},
        {"another size", [](JpegSegments::Frame& f) { f.size = QSize(384, 512); }, false},
        {"sequential", [](JpegSegments::Frame& f) { f.progressive = false; }, false},
        {"another sampling", [](JpegSegments::Frame& f) { f.components[0] = {1, 1}; }, false},
        {"a component less", [](JpegSegments::Frame& f) { f.components.removeLast(); }, false},
        {"another first scan", [](JpegSegments::Frame& f) { f.firstScanComponents = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSegments::Frame frame = walked;
        c.change(frame);
        const JpegDecoder::Result result = decodeCounted(bytes, frame);
        EXPECT_EQ(result.outcome, c.decoded ? JpegDecoder::Outcome::Decoded : JpegDecoder::Outcome::Refused);
        EXPECT_EQ(result.image.isNull(), !c.decoded);
    }
}
