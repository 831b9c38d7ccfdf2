#pragma once

#include <cstdint>

namespace common {

// Checksums and the two packet scramblings of the UDP protocol and the TCP command envelope.
class Encrypt {
public:
    static uint32_t CalcCRC32(const void* data, int length);
    static uint16_t UpdateCRC16(unsigned char byte, uint16_t crc);
    // XOR with the 16-byte key; returns the CRC-16 of the scrambled bytes.
    static uint16_t Encode2(void* buffer, int length);
    static uint16_t Decode2(void* buffer, int length);
    // XOR with the CRC-32 table image starting at the checksum of the plain bytes.
    static uint32_t Encode3(void* buffer, int length);
    static bool Decode3(void* buffer, int length, uint32_t crc);

    // The scrambling key of Encode2; a setting of the core, the built-in value by default.
    static void SetCipherKey(const unsigned char key[16]);
    static void ResetCipherKey();

    static const int CipherKeyLen = 16;
};

} // namespace common
