#include "foundation/JpegDecoder.h"
#include "ProgressiveJpeg.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <climits>

namespace {

JpegDecoder::Result decodeUntil(const QByteArray& bytes, int stopAt, int* asked)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    *asked = 0;
    return JpegDecoder::decode(buffer, {2048, 2048}, {256, 256},
                               {64LL * 1024 * 1024, JpegDecoder::blockVisitsFor(2048 * 2048)},
                               [&] { return ++*asked >= stopAt; });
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
