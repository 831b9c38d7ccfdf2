/*
 * Tests two layers of the HTTP transport: the chunked-body decoder and the envelope that wraps a
 * command. The decoder keeps its state between calls, so input may break anywhere and output may
 * be drained in portions. Envelopes are built by hand or by compact(), then read back through
 * readEnvelope(), where version, length and checksum must agree with the bytes.
 */
#include "LoopbackSocket.h"
#include "p2p/common/Encrypt.h"
#include "p2p/communicate/http/CommandEnvelope.h"
#include "p2p/communicate/http/HttpChunked.h"

#include <gtest/gtest.h>

using namespace communicate::detail;

namespace {
// Feeds the pieces one by one with an output of the given room; returns the decoded text and
// the result of each read.
std::pair<std::string, std::vector<int>> decode(HttpChunked& d, const std::vector<std::string>& pieces, int room)
{
    std::string out;
    std::vector<int> results;
    for (const std::string& piece : pieces) {
        d.AddBuffer(piece.data(), static_cast<int>(piece.size()));
        std::vector<char> area(static_cast<size_t>(room));
        // length goes in as the room and comes back as the bytes written. There is one read per
        // piece, so output that does not fit waits for a later piece.
        int length = room;
        results.push_back(d.ReadBuffer(area.data(), length));
        out.append(area.data(), static_cast<size_t>(length));
    }
    return {out, results};
}
} // namespace

TEST(ChunkedTest, DecodesWholeAndSplitInput)
{
    HttpChunked whole;
    auto [text, results] = decode(whole, {"5\r\nhello\r\n0\r\n\r\nNEXT"}, 4096);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(whole.GetTotalLength(), 5);
    // Bytes after the final chunk belong to whatever follows on the connection and stay
    // retrievable; the total above counts decoded bytes alone.
    std::vector<char> left;
    whole.TakeLeftBuffer(left);
    EXPECT_EQ(std::string(left.begin(), left.end()), "NEXT");

    HttpChunked split;
    std::tie(text, results) = decode(split, {"5\r", "\nhel", "lo\r\n0\r\n\r\n"}, 4096);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(results, (std::vector<int>{0, 0, 1}));

    HttpChunked small;
    // Hex 1a is 26, and the text after the semicolon is skipped. At most 20 of the 26 bytes fit in
    // one read, so the empty piece adds no input but gives the decoder another turn to hand over
    // the rest.
    std::tie(text, results) = decode(small, {"1a;name=v\r\n", std::string(26, 'q') + "\r\n", "", "0\r\n\r\n"}, 20);
    EXPECT_EQ(text, std::string(26, 'q'));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1}));
}

TEST(ChunkedTest, FormatErrors)
{
    // In order: data not followed by CRLF, a size that is not hex, CR without LF, a size of 2^31
    // that is one too large for a signed 32-bit int, and a trailer line.
    for (const char* bad : {"5\r\nhelloXY", "zz\r\n", "5\rx", "80000000\r\n", "0\r\nTrailer: x\r\n\r\n"}) {
        HttpChunked d;
        EXPECT_EQ(decode(d, {bad}, 64).second.back(), HttpChunked::CR_ERROR) << bad;
    }
    // A size line that never ends must fail instead of being buffered without limit.
    HttpChunked endless;
    EXPECT_EQ(decode(endless, {std::string(5000, '1')}, 64).second.back(), HttpChunked::CR_ERROR);
    EXPECT_EQ(HttpChunked::ChunkBufferSize(4096), "1000");
    EXPECT_EQ(HttpChunked::ChunkBufferSize(10), "a");
    EXPECT_EQ(HttpChunked::ChunkBufferSize(0), "0");
}

namespace {
bool readEnvelope(const std::vector<unsigned char>& e, uint8_t& version, std::string& command)
{
    std::vector<unsigned char> out;
    const bool ok = CommandEnvelope::Read(e.data(), static_cast<int>(e.size()), version, out);
    command.assign(out.begin(), out.end());
    return ok;
}
// Builds a 10-byte header, the kind, a CRC of the data alone with its low byte first, then the
// data. The length counts what follows the header: "xy" gives 17 - 10 = 7. Just its low byte is
// stored, so data may be at most 250 bytes.
std::vector<unsigned char> compact(uint8_t kind, const std::string& data)
{
    std::vector<unsigned char> e = bytes({0x32, 0, 0, 0, 0, 0, 0, 0, 0, 0, kind, 0, 0, 0, 0});
    e.insert(e.end(), data.begin(), data.end());
    const uint32_t crc = common::Encrypt::CalcCRC32(data.data(), static_cast<int>(data.size()));
    for (int i = 0; i < 4; ++i)
        e[11 + i] = static_cast<unsigned char>(crc >> (8 * i));
    const uint32_t len = static_cast<uint32_t>(e.size() - 10);
    e[2] = static_cast<unsigned char>(len);
    return e;
}
} // namespace

TEST(CommandEnvelopeTest, VersionOneRoundTrip)
{
    unsigned char out[13];
    int outLength = 13;
    CommandEnvelope::EncryptTcpBufferV1(reinterpret_cast<const unsigned char*>("abc"), 3, out, &outLength);
    // Bytes 6 to 9 are the checksum 0xCADBBE3D of the plain "abc", low byte first; the last three
    // are the scrambled text.
    const auto want = bytes({1, 0, 3, 0, 0, 0, 0x3d, 0xbe, 0xdb, 0xca, 0xff, 0x65, 0x1e});
    EXPECT_EQ(std::vector<unsigned char>(out, out + outLength), want);
    uint8_t version = 0;
    std::string command;
    ASSERT_TRUE(readEnvelope(want, version, command));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(command, "abc");
}

TEST(CommandEnvelopeTest, AcceptedAndRejectedEnvelopes)
{
    uint8_t version = 0xFF;
    std::string command;
    EXPECT_TRUE(readEnvelope(bytes({0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), version, command));
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(command.empty());

    EXPECT_TRUE(readEnvelope(compact(0x33, "xy"), version, command));
    // The explicit length of 4 is needed because the string has a NUL inside. The kind byte
    // decides which two bytes are put before the data.
    EXPECT_EQ(command, std::string("\x5a\x00xy", 4));
    EXPECT_TRUE(readEnvelope(compact(0x32, "xy"), version, command));
    EXPECT_EQ(command, std::string("\x06\x00xy", 4));
    EXPECT_EQ(version, 0x32);

    // The first two differ from the valid envelope just in the length, 4 and 2 against the 3 bytes
    // present, so the length must match exactly. The last one stops after its kind, with no room
    // for a checksum.
    auto longer = bytes({1, 0, 4, 0, 0, 0, 0x3d, 0xbe, 0xdb, 0xca, 0xff, 0x65, 0x1e});
    auto shorter = bytes({1, 0, 2, 0, 0, 0, 0x3d, 0xbe, 0xdb, 0xca, 0xff, 0x65, 0x1e});
    auto damaged = bytes({1, 0, 3, 0, 0, 0, 0x3d, 0xbe, 0xdb, 0xca, 0xff, 0x65, 0x1f});
    auto otherKind = compact(0x34, "xy");
    auto tooShort = bytes({0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff});
    auto version2 = bytes({2, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff});
    auto compactTiny = bytes({0x32, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x33});
    for (const auto* e : {&longer, &shorter, &damaged, &otherKind, &tooShort, &version2, &compactTiny})
        EXPECT_FALSE(readEnvelope(*e, version, command));
}
