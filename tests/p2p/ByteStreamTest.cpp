/*
 * Exercises the memory and file streams at their edges: reads past the end, writes past capacity,
 * positions outside the buffer and files that do not exist. Short transfers show up as a smaller
 * count returned, not as an exception.
 */
#include "p2p/common/FileStream.h"
#include "p2p/common/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using common::MemoryStream;

TEST(MemoryStreamTest, ReadsAreBoundedByTheBuffer)
{
    const unsigned char bytes[5] = {1, 0, 0, 0, 9};
    MemoryStream s(bytes, 5);
    EXPECT_EQ(s.ReadInt32(), 1);
    EXPECT_EQ(s.ReadUInt8(), 9);
    unsigned char more[4];
    EXPECT_EQ(s.Read(more, 4), 0);
}

TEST(MemoryStreamTest, WriteFillsTheGapAndStopsAtCapacity)
{
    unsigned char buf[8];
    std::fill(std::begin(buf), std::end(buf), 0xEE);
    MemoryStream s(buf, 8, 0);
    // Position 4 lies past the size of 0. The write must zero bytes 0 to 3, or the 0xEE filling
    // would become content; two bytes, low one first, then bring the size to 6.
    s.SetPosition(4);
    s.WriteInteger(static_cast<unsigned short>(0x1234));
    EXPECT_EQ(s.GetSize(), 6);
    const unsigned char want[6] = {0, 0, 0, 0, 0x34, 0x12};
    EXPECT_EQ(0, memcmp(buf, want, 6));
    EXPECT_EQ(s.Seek(-2, common::SO_END), 4);

    // Nine digits and the closing NUL make ten bytes, two more than the buffer takes.
    const char ten[10] = "123456789";
    s.SetPosition(0);
    EXPECT_EQ(s.Write(ten, 10), 8);
    EXPECT_EQ(s.GetSize(), 8);
}

TEST(MemoryStreamTest, PositionOutsideTheBufferMovesNothing)
{
    unsigned char guard[16] = {};
    unsigned char* buf = guard + 4; // 8 usable bytes with guards on both sides
    MemoryStream s(buf, 8, 8);
    unsigned char out[4] = {};
    // 8 is the first position past the end. The position is set again before the read so that both
    // calls start from the bad value.
    for (int pos : {-3, 8, 100, -100000}) {
        s.SetPosition(pos);
        EXPECT_EQ(s.Write("abcd", 4), 0) << pos;
        s.SetPosition(pos);
        EXPECT_EQ(s.Read(out, 4), 0) << pos;
    }
    for (int i : {0, 1, 2, 3, 12, 13, 14, 15})
        EXPECT_EQ(guard[i], 0) << i;
}

TEST(MemoryStreamTest, OverlongStringIsCutAndItsRestStays)
{
    const unsigned char bytes[] = {5, 'a', 'b', 'c', 'd', 'e'};
    MemoryStream s(bytes, sizeof bytes);
    char text[4];
    // Three characters and a NUL fill the four bytes. The position advances past the copied part
    // alone, so the next read yields 'd' although the length byte said 5.
    EXPECT_EQ(s.ReadString(text, 4), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(s.ReadUInt8(), 'd');
}

TEST(FileStreamTest, OpensMissingFilesAndKeepsExistingOnes)
{
    const auto dir = std::filesystem::temp_directory_path() / ("p2p-fs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f.bin").string();
    {
        common::FileStream f(path, false, false);
        ASSERT_TRUE(f.IsOpened());
        EXPECT_EQ(f.Write("hello", 5), 5);
    }
    {
        common::FileStream f(path, false, false);
        EXPECT_EQ(f.GetSize(), 5);
        char buf[5];
        EXPECT_EQ(f.Read(buf, 5), 5);
        EXPECT_EQ(std::string(buf, 5), "hello");
        EXPECT_EQ(f.Seek(-2, common::SO_END), 3);
    }
    // Opened with true as its second argument, the stream does not create the file, unlike the
    // first open above.
    common::FileStream missing((dir / "none").string(), true, false);
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_EQ(missing.GetSize(), -1);
    std::filesystem::remove_all(dir);
}
