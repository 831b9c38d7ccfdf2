#include "foundation/Crc32Scramble.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kKeyLength = 1024;

constexpr std::array<quint8, kKeyLength> kKey = [] {
    std::array<quint8, kKeyLength> key{};
    for (int k = 0; k < kKeyLength; ++k)
        key[k] = quint8(CRC32_TABLE[k / 4] >> (8 * (k % 4)));
    return key;
}();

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
    // zlib's register runs the same polynomial from the same start and inverts it at the end;
    // the inversion is undone here. Its folding is some three times as fast as a table of ours.
    return ~quint32(crc32(0, static_cast<const Bytef*>(bytes), uInt(length)));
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
