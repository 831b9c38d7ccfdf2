#pragma once

#include <cstdint>
#include <vector>

namespace communicate::detail {

// The 10-byte envelope that carries a command body inside an HTTP message.
struct CommandEnvelope {
    static constexpr int kHeaderSize = 10;

    // Writes version 1 (the body scrambled with Encode3) into out; outLength must be at least
    // length + 10 and becomes length + 10.
    static void EncryptTcpBufferV1(const unsigned char* data, int length, unsigned char* out, int* outLength);
    // Reads an envelope: true with its version byte and the command bytes when it is accepted.
    static bool Read(const unsigned char* data, int length, uint8_t& version, std::vector<unsigned char>& command);
    // Whether a request body is to be read as an envelope at all.
    static bool LooksLikeEnvelope(const unsigned char* data, int length);
};

} // namespace communicate::detail
