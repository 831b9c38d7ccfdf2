/*
 * Computes table-driven checksums and scrambles buffers in place by XOR, so applying the same key
 * stream twice restores the bytes. Encode2 and Decode2 use a process-wide key guarded by keyMutex,
 * and both sides must hold the same key. Encode3 and Decode3 need no key: the checksum of the
 * plain bytes selects where in the CRC-32 table the stream begins, so it has to travel with the
 * data.
 */
#include "p2p/common/Encrypt.h"

#include <array>
#include <cstring>
#include <mutex>

namespace common {

namespace {

// Each entry is the effect of shifting one byte value through eight bit steps, low bit first.
// Being constexpr, the table is built at compile time and needs no initialisation order or lock.
constexpr std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint16_t, 256> makeCrc16Table()
{
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>(0x8408u ^ (c >> 1)) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> CRC32_TABLE = makeCrc32Table();
constexpr std::array<uint16_t, 256> CRC16_TABLE = makeCrc16Table();

constexpr unsigned char kDefaultCipherKey[Encrypt::CipherKeyLen] = {0x9a, 0x1f, 0xc3, 0xe8, 0x6b, 0x0d, 0x27, 0xf4,
                                                                    0xe5, 0xa8, 0x9c, 0x3b, 0x1d, 0x6f, 0x0e, 0x72};

std::mutex keyMutex;
// Starts with the same bytes as kDefaultCipherKey, which ResetCipherKey copies back; the two must
// be kept equal.
unsigned char cipherKey[Encrypt::CipherKeyLen] = {0x9a, 0x1f, 0xc3, 0xe8, 0x6b, 0x0d, 0x27, 0xf4,
                                                  0xe5, 0xa8, 0x9c, 0x3b, 0x1d, 0x6f, 0x0e, 0x72};

// The key stream of Encode3: the table's 1,024 bytes in little-endian memory order.
unsigned char tableByte(uint32_t index)
{
    // Index 5 selects word 1 and its second-lowest byte. Shifting instead of reading memory gives
    // the same stream on a host of either byte order.
    const uint32_t word = CRC32_TABLE[(index >> 2) & 0xFF];
    return static_cast<unsigned char>(word >> (8 * (index & 3)));
}

void xorTable(unsigned char* p, int length, uint32_t crc)
{
    // The stream wraps at 1,024 bytes: a checksum whose low ten bits are 1022 uses table bytes
    // 1022, 1023, 0, 1 and so on.
    for (int i = 0; i < length; ++i)
        p[i] ^= tableByte((crc + static_cast<uint32_t>(i)) & 0x3FF);
}

} // namespace

uint32_t Encrypt::CalcCRC32(const void* data, int length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i)
        c = CRC32_TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    // Returned without the final inversion that the common CRC-32 applies, so it is the complement
    // of what zlib computes for the same bytes. An empty buffer gives 0xFFFFFFFF.
    return c;
}

uint16_t Encrypt::UpdateCRC16(unsigned char byte, uint16_t crc)
{
    return static_cast<uint16_t>((crc >> 8) ^ CRC16_TABLE[(crc ^ byte) & 0xFF]);
}

// XORs with the key and returns the CRC-16 of the scrambled side: after the XOR when
// scrambling, before it when unscrambling.
static uint16_t xorKey(void* buffer, int length, bool scrambling)
{
    // A private copy keeps one key for the whole buffer even if SetCipherKey runs meanwhile, and
    // the lock is not held during the loop.
    unsigned char key[Encrypt::CipherKeyLen];
    {
        std::lock_guard<std::mutex> lock(keyMutex);
        std::memcpy(key, cipherKey, sizeof key);
    }
    auto* p = static_cast<unsigned char*>(buffer);
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        if (!scrambling)
            crc = Encrypt::UpdateCRC16(p[i], crc);
        p[i] ^= key[i % Encrypt::CipherKeyLen];
        if (scrambling)
            crc = Encrypt::UpdateCRC16(p[i], crc);
    }
    return crc;
}

uint16_t Encrypt::Encode2(void* buffer, int length) { return xorKey(buffer, length, true); }

// Does no comparison itself: the caller checks the result against the value Encode2 returned.
// Since both cover the scrambled bytes, they agree whatever the key is.
uint16_t Encrypt::Decode2(void* buffer, int length) { return xorKey(buffer, length, false); }

uint32_t Encrypt::Encode3(void* buffer, int length)
{
    // The checksum must be taken before the XOR, because Decode3 compares it with the restored
    // bytes.
    const uint32_t crc = CalcCRC32(buffer, length);
    xorTable(static_cast<unsigned char*>(buffer), length, crc);
    return crc;
}

// The buffer is changed even when the result is false.
bool Encrypt::Decode3(void* buffer, int length, uint32_t crc)
{
    xorTable(static_cast<unsigned char*>(buffer), length, crc);
    return CalcCRC32(buffer, length) == crc;
}

void Encrypt::SetCipherKey(const unsigned char key[16])
{
    std::lock_guard<std::mutex> lock(keyMutex);
    std::memcpy(cipherKey, key, CipherKeyLen);
}

void Encrypt::ResetCipherKey() { SetCipherKey(kDefaultCipherKey); }

} // namespace common
