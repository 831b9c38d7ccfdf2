// Pictures from outside: whatever the bytes, a decoded picture covers at most the shown size
// (or is no larger than the header's bound allows), and isPicture agrees with decode.
#include "FuzzCheck.h"

#include "foundation/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize shown(64, 48);
    const QImage image = PictureDecoder::decode(input, shown);
    if (!image.isNull()) {
        FUZZ_CHECK(qint64(image.width()) * image.height() <= PictureDecoder::kMaxPixels);
        FUZZ_CHECK(image.width() <= shown.width() || image.height() <= shown.height());
    }
    FUZZ_CHECK(PictureDecoder::isPicture(input) == !image.isNull());
    return 0;
}
