/*
 * Packs a command body behind a 10-byte header and unpacks it again. Byte 0 holds the version,
 * bytes 2 to 5 the body length and bytes 6 to 9 a check value, both little-endian. Read tells
 * three forms apart by the first byte and changes its outputs only when length and check agree;
 * the writer makes only version 1.
 */
#include "p2p/communicate/http/CommandEnvelope.h"

#include "p2p/common/Encrypt.h"

#include <cassert>
#include <cstring>

namespace communicate::detail {

namespace {
uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}
void putLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

void CommandEnvelope::EncryptTcpBufferV1(const unsigned char* data, int length, unsigned char* out, int* outLength)
{
    assert(out && outLength && (*outLength >= length + 10));
    out[0] = 1;
    out[1] = 0;
    putLe32(out + 2, static_cast<uint32_t>(length));
    if (length > 0)
        std::memcpy(out + kHeaderSize, data, static_cast<size_t>(length));
    // Encode3 works on the copy in out, so the caller's data stays as it was. Its result is the
    // check that Read hands to Decode3.
    putLe32(out + 6, common::Encrypt::Encode3(out + kHeaderSize, length));
    *outLength = length + kHeaderSize;
}

bool CommandEnvelope::LooksLikeEnvelope(const unsigned char* data, int length)
{
    return length >= kHeaderSize && (data[0] == 0 || data[0] == 1 || data[0] == 0x32);
}

bool CommandEnvelope::Read(const unsigned char* data, int length, uint8_t& version, std::vector<unsigned char>& command)
{
    if (!LooksLikeEnvelope(data, length))
        return false;
    const uint32_t bodyLength = le32(data + 2);
    const uint32_t check = le32(data + 6);
    // The length must match exactly: a 25-byte message has to state 15, so extra bytes are refused
    // as well as missing ones.
    if (bodyLength != static_cast<uint32_t>(length - kHeaderSize))
        return false;
    std::vector<unsigned char> body(data + kHeaderSize, data + length);
    const int n = static_cast<int>(body.size());
    switch (data[0]) {
    case 0:
        if (common::Encrypt::CalcCRC32(body.data(), n) != check)
            return false;
        command.swap(body);
        break;
    case 1:
        if (!common::Encrypt::Decode3(body.data(), n, check))
            return false;
        command.swap(body);
        break;
    default: // 0x32: a compact peer packet
        // This body has its own 5-byte head, a type byte and the CRC32 of the rest; n is tested
        // before those bytes are read.
        if (check != 0 || n < 5 || (body[0] != 0x33 && body[0] != 0x32)
            || common::Encrypt::CalcCRC32(body.data() + 5, n - 5) != le32(body.data() + 1))
            return false;
        command.clear();
        // The 5-byte head gives way to a two-byte one, 0x5A 0 or 6 0, so a 12-byte body becomes a
        // 9-byte command.
        command.push_back(body[0] == 0x33 ? 0x5A : 6);
        command.push_back(0);
        command.insert(command.end(), body.begin() + 5, body.end());
        break;
    }
    version = data[0];
    return true;
}

} // namespace communicate::detail
