// The cloud-list envelope: any received bytes unpack to the bytes after the header, and any body
// packs to an envelope that unpacks to it again.
#include "FuzzCheck.h"

#include "cloud/CloudListSync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray body = CloudListSync::CloudProtocolUnPack(bytes);
    FUZZ_CHECK(body.size() == (bytes.size() < CloudListSync::kHeaderLength ? 0 : bytes.size() - 10));
    const QByteArray envelope = CloudListSync::CloudProtocolPack(bytes);
    FUZZ_CHECK(envelope.size() == bytes.size() + CloudListSync::kHeaderLength);
    FUZZ_CHECK(CloudListSync::CloudProtocolUnPack(envelope) == bytes);
    return 0;
}
