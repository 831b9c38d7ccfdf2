#pragma once

#include <QtGlobal>

#include <array>

// CRC-32 of the reflected polynomial 0xEDB88320 and the body scrambling keyed by it, as the
// binary service protocol frames its messages.

// The published CRC-32 lookup table: entry n is the register after eight shift steps of n.
inline constexpr std::array<quint32, 256> CRC32_TABLE = [] {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Register started at 0xFFFFFFFF and returned WITHOUT the final inversion, so the result is the
// complement of the usual CRC-32 ("abc" gives 0xCADBBE3D). A length of 0 or less reads nothing
// and gives 0xFFFFFFFF.
quint32 CalcCRC32(const void* bytes, qint32 length);

// Computes the CRC of the plain bytes, then scrambles them in place with the key stream that
// starts at key byte (crc mod 1024); returns that CRC. The key bytes are CRC32_TABLE's 1,024
// bytes in little-endian memory order.
qint32 Encode3(void* bytes, qint32 length);

// Unscrambles in place with the given CRC (scrambling is its own inverse) and tells whether the
// CRC of the result matches it. A wrong CRC still rewrites the bytes; only the result says so.
bool Decode3(void* bytes, qint32 length, qint32 crc);
