#include "foundation/Crc32Scramble.h"

#include <QtEndian>

#include <cstring>

namespace {

// Slicing-by-8: table k advances a byte through k further zero bytes, so eight input bytes fold
// into the register with eight independent look-ups.
constexpr std::array<std::array<quint32, 256>, 8> kSlices = [] {
    std::array<std::array<quint32, 256>, 8> t{};
    t[0] = CRC32_TABLE;
    for (int k = 1; k < 8; ++k)
        for (int n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ CRC32_TABLE[t[k - 1][n] & 0xFF];
    return t;
}();

constexpr int kKeyLength = 1024;

constexpr std::array<quint8, kKeyLength> kKey = [] {
    std::array<quint8, kKeyLength> key{};
    for (int k = 0; k < kKeyLength; ++k)
        key[k] = quint8(CRC32_TABLE[k / 4] >> (8 * (k % 4)));
    return key;
}();

quint32 updateCrc(quint32 crc, const uchar* p, size_t n)
{
    for (; n >= 8; p += 8, n -= 8) {
        const quint32 lo = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 hi = qFromLittleEndian<quint32>(p + 4);
        crc = kSlices[7][lo & 0xFF] ^ kSlices[6][(lo >> 8) & 0xFF] ^ kSlices[5][(lo >> 16) & 0xFF]
            ^ kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][(hi >> 8) & 0xFF]
            ^ kSlices[1][(hi >> 16) & 0xFF] ^ kSlices[0][hi >> 24];
    }
    for (; n > 0; ++p, --n)
        crc = (crc >> 8) ^ CRC32_TABLE[(*p ^ crc) & 0xFF];
    return crc;
}

void xorWithKey(uchar* p, const uchar* key, size_t n)
{
    for (; n >= 8; p += 8, key += 8, n -= 8) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, key, 8);
        a ^= b;
        std::memcpy(p, &a, 8);
    }
    for (; n > 0; ++p, ++key, --n)
        *p ^= *key;
}

// Byte i is combined with key byte ((crc + i) mod 1024): runs up to the end of the key, then
// wraps to its start.
void scramble(uchar* p, size_t n, quint32 crc)
{
    size_t k = crc % kKeyLength;
    while (n > 0) {
        const size_t run = std::min(n, size_t(kKeyLength) - k);
        xorWithKey(p, kKey.data() + k, run);
        p += run;
        n -= run;
        k = 0;
    }
}

} // namespace

quint32 CalcCRC32(const void* bytes, qint32 length)
{
    if (length <= 0)
        return 0xFFFFFFFFu;
    return updateCrc(0xFFFFFFFFu, static_cast<const uchar*>(bytes), size_t(length));
}

qint32 Encode3(void* bytes, qint32 length)
{
    const quint32 crc = CalcCRC32(bytes, length);
    if (length > 0)
        scramble(static_cast<uchar*>(bytes), size_t(length), crc);
    return qint32(crc);
}

bool Decode3(void* bytes, qint32 length, qint32 crc)
{
    if (length > 0)
        scramble(static_cast<uchar*>(bytes), size_t(length), quint32(crc));
    return CalcCRC32(bytes, length) == quint32(crc);
}
