#include "foundation/Crc32Scramble.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Key byte k as defined: byte (k mod 4) of table entry (k div 4), least significant first.
quint8 keyByte(quint32 k)
{
    k &= 0x3FF;
    return quint8(CRC32_TABLE[k / 4] >> (8 * (k % 4)));
}

QByteArray patterned(int length)
{
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = char((i * 131 + 7) ^ (i >> 5));
    return data;
}

} // namespace

TEST(Crc32, TableIsThePublishedOne)
{
    EXPECT_EQ(CRC32_TABLE[0], 0x00000000u);
    EXPECT_EQ(CRC32_TABLE[1], 0x77073096u);
    EXPECT_EQ(CRC32_TABLE[128], 0xEDB88320u);
    EXPECT_EQ(CRC32_TABLE[255], 0x2D02EF8Du);
}

TEST(Crc32, KnownValuesAndEmptyInput)
{
    EXPECT_EQ(CalcCRC32("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CalcCRC32("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CalcCRC32("abc", -1), 0xFFFFFFFFu);
    EXPECT_EQ(CalcCRC32(nullptr, 0), 0xFFFFFFFFu);
}

// The result is the complement of zlib's CRC-32 at every length, so every tail of the
// eight-byte fold is checked against an independent implementation.
TEST(Crc32, IsTheComplementOfZlibAtEveryLength)
{
    const QByteArray data = patterned(300);
    for (int length = 0; length <= data.size(); ++length) {
        const auto* p = reinterpret_cast<const Bytef*>(data.constData());
        ASSERT_EQ(CalcCRC32(p, length), ~quint32(crc32(0, p, uInt(length)))) << length;
    }
}

// The values the protocol's peers computed before the register moved to another implementation,
// around the eight-byte steps and over a long body: every frame keeps its checksum.
TEST(Crc32, KeepsTheValuesItAlwaysGave)
{
    QByteArray data(16 << 20, Qt::Uninitialized);
    for (quint32 i = 0; i < quint32(data.size()); ++i)
        data[i] = char((i * 131 + 7) ^ (i >> 5));
    const struct {
        qint32 length;
        quint32 crc;
    } cases[] = {{0, 0xFFFFFFFFu}, {1, 0xB39985D1u}, {7, 0x00DF94D1u},
                 {8, 0x086DE2B9u}, {9, 0x3FBD6B3Fu}, {16 << 20, 0xD76CC414u}};
    for (const auto& c : cases)
        EXPECT_EQ(CalcCRC32(data.constData(), c.length), c.crc) << c.length;
}

TEST(Scramble, AbcExample)
{
    char body[] = {'a', 'b', 'c'};
    const qint32 crc = Encode3(body, 3);
    EXPECT_EQ(crc, -891568579);
    EXPECT_EQ(QByteArray(body, 3).toHex(), "ff651e");

    char wrong[] = {char(0xFF), 0x65, 0x1E};
    EXPECT_FALSE(Decode3(wrong, 3, crc + 1));

    EXPECT_TRUE(Decode3(body, 3, crc));
    EXPECT_EQ(QByteArray(body, 3), "abc");
}

// Lengths around the eight-byte steps and the 1,024-byte wrap: each byte i is combined with key
// byte (crc + i), and the round trip restores the body.
TEST(Scramble, KeyStreamRunsFromTheCrcAndWraps)
{
    for (int length : {1, 7, 8, 9, 1023, 1024, 1025, 3000}) {
        const QByteArray plain = patterned(length);
        QByteArray body = plain;
        const quint32 crc = quint32(Encode3(body.data(), length));
        ASSERT_EQ(crc, CalcCRC32(plain.constData(), length));
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(quint8(body[i]), quint8(plain[i]) ^ keyByte(crc + quint32(i))) << length << " " << i;
        ASSERT_TRUE(Decode3(body.data(), length, qint32(crc)));
        ASSERT_EQ(body, plain);
    }
}

TEST(Scramble, ByteAfterAFullKeyReusesTheFirstKeyByte)
{
    for (quint32 crc : {0u, 5u, 1019u, 0xCADBBE3Du}) {
        QByteArray zeros(1100, '\0');
        Decode3(zeros.data(), zeros.size(), qint32(crc));
        EXPECT_EQ(zeros[1024], zeros[0]) << crc;
        EXPECT_EQ(quint8(zeros[0]), keyByte(crc)) << crc;
    }
}
