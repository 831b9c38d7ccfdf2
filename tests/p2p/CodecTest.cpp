/*
 * Fixes the exact results of the checksum, scrambling, text and compression helpers, so a change
 * that would break the exchanged format shows up here. The scrambling functions work in place and
 * return a checksum or a verdict on it. Their key is shared static state, so a test that sets it
 * has to reset it.
 */
#include "p2p/common/Encrypt.h"
#include "p2p/common/StringUtil.h"
#include "p2p/common/Zlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::Encrypt;

TEST(EncryptTest, ChecksumsMatchThePublishedVariants)
{
    // No bytes leave the starting value unchanged, as this CRC-32 omits the usual final inversion.
    EXPECT_EQ(Encrypt::CalcCRC32("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Encrypt::CalcCRC32("abc", 3), 0xCADBBE3Du);
    uint16_t crc = 0xFFFF;
    for (char c : std::string("abc"))
        crc = Encrypt::UpdateCRC16(static_cast<unsigned char>(c), crc);
    EXPECT_EQ(crc, 0x61DA);
}

TEST(EncryptTest, Encode3ScramblesAndDecode3ChecksItBack)
{
    unsigned char abc[3] = {'a', 'b', 'c'};
    // The returned checksum is that of the plain bytes, equal to CalcCRC32 above, although the
    // buffer now holds the scrambled ones.
    EXPECT_EQ(Encrypt::Encode3(abc, 3), 0xCADBBE3Du);
    EXPECT_EQ(std::vector<unsigned char>(abc, abc + 3), (std::vector<unsigned char>{0xff, 0x65, 0x1e}));
    EXPECT_TRUE(Encrypt::Decode3(abc, 3, 0xCADBBE3Du));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abc), 3), "abc");

    std::string msg(2000, 'x'); // longer than the key stream, which then repeats
    const uint32_t c = Encrypt::Encode3(msg.data(), static_cast<int>(msg.size()));
    // One flipped bit fails the checksum, yet the buffer has been unscrambled by then. A false
    // result therefore does not mean untouched data.
    msg[1500] ^= 1;
    EXPECT_FALSE(Encrypt::Decode3(msg.data(), static_cast<int>(msg.size()), c));
    EXPECT_EQ(msg.substr(0, 1500), std::string(1500, 'x'));
}

TEST(EncryptTest, Encode2IsItsOwnInverseAndDecode2ReturnsTheSameChecksum)
{
    std::string text = "a command body of some length";
    const std::string plain = text;
    const uint16_t sent = Encrypt::Encode2(text.data(), static_cast<int>(text.size()));
    EXPECT_NE(text, plain);
    // Decode2 does not judge the result; the caller compares the returned checksum with the one
    // sent.
    EXPECT_EQ(Encrypt::Decode2(text.data(), static_cast<int>(text.size())), sent);
    EXPECT_EQ(text, plain);
}

TEST(EncryptTest, TheScramblingKeyIsASetting)
{
    const unsigned char zero[16] = {};
    std::string text = "abc";
    Encrypt::SetCipherKey(zero);
    Encrypt::Encode2(text.data(), 3);
    EXPECT_EQ(text, "abc");
    // Without the reset the replaced key would stay in force for later users in this process.
    Encrypt::ResetCipherKey();
    Encrypt::Encode2(text.data(), 3);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 'a' ^ 0x9a);
}

TEST(StringUtilTest, FormatGrowsPastItsFirstBuffer)
{
    // 4095 characters and the NUL take 4096 bytes, while 4096 characters need one byte more, so
    // the sizes lie on both sides of that limit.
    for (size_t n : {4095u, 4096u, 10000u})
        EXPECT_EQ(common::Format("%s", std::string(n, 'q').c_str()).size(), n);
    EXPECT_EQ(common::Format("%d-%s", 7, "x"), "7-x");
}

TEST(StringUtilTest, HexRoundTrip)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(common::BinToHex(bytes, 2), "0AFF");
    EXPECT_EQ(common::HexToBin("0aff"), std::string("\x0a\xff", 2));
    // An odd last digit becomes the high half of its byte: F gives f0, not 0f.
    EXPECT_EQ(common::HexToBin("0AF"), std::string("\x0a\xf0", 2));
    EXPECT_EQ(common::ToLower("AbC"), "abc");
}

TEST(StringUtilTest, GbkBecomesUtf8WithoutTouchingTheLocale)
{
    // Passing nullptr queries the locale without changing it. The name is copied, since a later
    // setlocale call may overwrite the returned storage.
    const std::string before = setlocale(LC_CTYPE, nullptr);
    EXPECT_EQ(common::GBKToUTF8("\xc4\xe3\xba\xc3 ok"), "\xe4\xbd\xa0\xe5\xa5\xbd ok");
    EXPECT_EQ(common::GBKToUTF8("\xff\xff"), "");
    EXPECT_EQ(before, setlocale(LC_CTYPE, nullptr));
}

TEST(ZlibTest, RoundTripAndTooSmallOutput)
{
    const std::string text(1000, 'm');
    std::vector<unsigned char> packed(64);
    int packedLength = static_cast<int>(packed.size());
    ASSERT_TRUE(common::Zlib::ZCompress(reinterpret_cast<const unsigned char*>(text.data()), 1000, packed.data(),
                                        &packedLength));
    std::vector<unsigned char> out(1000);
    int outLength = 1000;
    ASSERT_TRUE(common::Zlib::ZDecompress(packed.data(), packedLength, out.data(), &outLength));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    // One byte short of the 1000 needed. Too little room sets the length to -1, whereas the
    // garbage input below leaves it at 100, so the return value has to be checked, not the length.
    outLength = 999;
    EXPECT_FALSE(common::Zlib::ZDecompress(packed.data(), packedLength, out.data(), &outLength));
    EXPECT_EQ(outLength, -1);
    int tiny = 4;
    EXPECT_FALSE(common::Zlib::ZCompress(reinterpret_cast<const unsigned char*>(text.data()), 1000, out.data(), &tiny));
    EXPECT_EQ(tiny, -1);
    int garbageLength = 100;
    EXPECT_FALSE(
        common::Zlib::ZDecompress(reinterpret_cast<const unsigned char*>("not zlib"), 8, out.data(), &garbageLength));
    EXPECT_EQ(garbageLength, 100);
}
