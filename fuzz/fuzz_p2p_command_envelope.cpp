// Reads arbitrary bytes as a TCP command envelope; a version-1 envelope written from them must
// read back to the same bytes.
#include "p2p/communicate/http/CommandEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using communicate::detail::CommandEnvelope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    uint8_t version = 0;
    std::vector<unsigned char> command;
    CommandEnvelope::Read(data, static_cast<int>(size), version, command);

    std::vector<unsigned char> wrapped(size + 10);
    int length = static_cast<int>(wrapped.size());
    CommandEnvelope::EncryptTcpBufferV1(data, static_cast<int>(size), wrapped.data(), &length);
    if (!CommandEnvelope::Read(wrapped.data(), length, version, command) || version != 1
        || command != std::vector<unsigned char>(data, data + size))
        abort();
    return 0;
}
