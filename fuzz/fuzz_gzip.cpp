// Packed reply bodies: inflating any bytes stays within its bound, and every packer's output
// unpacks to what was packed, gzip members one after another to what each packed, joined.
#include "FuzzCheck.h"

#include "foundation/NSDataCdnProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qsizetype kBound = qsizetype(1) << 20;
    const QByteArray unpacked = NSDataCdnProtocol::gzipUnpack(input, kBound);
    FUZZ_CHECK(unpacked.size() <= std::max(kBound, input.size()));

    if (!input.isEmpty()) {
        FUZZ_CHECK(NSDataCdnProtocol::gzipUnpack(NSDataCdnProtocol::gzipData(input)) == input);
        const qsizetype half = input.size() / 2;
        const QByteArray members =
            NSDataCdnProtocol::gzipData(input.left(half)) + NSDataCdnProtocol::gzipData(input.mid(half));
        FUZZ_CHECK(NSDataCdnProtocol::gzipUnpack(members) == input);
        FUZZ_CHECK(NSDataCdnProtocol::gzipUnpack(NSDataCdnProtocol::compressData(input)) == input);
        FUZZ_CHECK(!NSDataCdnProtocol::defalteData(input).isNull());
    }
    return 0;
}
