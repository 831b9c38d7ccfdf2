/*
 * Saves and restores an image of little-endian 32-bit words: a CRC32, the video's size, then a
 * start and an end for each held range. Write builds it around a placeholder and puts the CRC
 * there last. Read computes the CRC with the placeholder back in place, and gives out a size and
 * ranges only when the two agree.
 */
#include "p2p/mvproxy/MVSourceInfo.h"

#include "p2p/common/Clock.h"
#include "p2p/common/Encrypt.h"
#include "p2p/common/FileStream.h"

#include <cstring>

namespace mubix_p2p::detail {

namespace {

constexpr uint32_t kPlaceholder = 0xABABCDCDu;

void put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int32_t get32(const unsigned char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<int32_t>(v);
}

// Taken by value, so the placeholder goes into a copy and the caller's image keeps its stored
// check.
uint32_t checkOf(std::vector<unsigned char> image)
{
    std::memcpy(image.data(), "\xCD\xCD\xAB\xAB", 4);
    return common::Encrypt::CalcCRC32(image.data(), static_cast<int>(image.size()));
}

} // namespace

bool MVSourceInfo::Write(const std::vector<Range>& ranges) const
{
    std::vector<unsigned char> image;
    put32(image, kPlaceholder);
    put32(image, static_cast<uint32_t>(fileSize_));
    for (const auto& [s, n] : ranges) {
        put32(image, static_cast<uint32_t>(s));
        // The end is exclusive: 50 bytes held from 100 are stored as 100 and 150, which Read turns
        // back into (100, 50).
        put32(image, static_cast<uint32_t>(s + n));
    }
    const uint32_t check = checkOf(image);
    for (int i = 0; i < 4; ++i)
        image[static_cast<size_t>(i)] = static_cast<unsigned char>(check >> (8 * i));
    common::FileStream file(path_, false, true);
    return file.IsOpened() && file.Write(image.data(), static_cast<long>(image.size())) == static_cast<long>(image.size());
}

bool MVSourceInfo::Read(std::vector<Range>& ranges, int32_t& fileSize) const
{
    ranges.clear();
    fileSize = -1;
    common::FileStream file(path_, true, false);
    if (!file.IsOpened())
        return false;
    const long length = file.GetSize();
    if (length < 8)
        return false;
    std::vector<unsigned char> image(static_cast<size_t>(length));
    if (file.Read(image.data(), length) != length)
        return false;
    if (static_cast<uint32_t>(get32(image.data())) != checkOf(image))
        return false;
    const int32_t size = get32(image.data() + 4);
    if (size < 1)
        return false;
    fileSize = size;
    for (size_t at = 8; at + 8 <= image.size(); at += 8) {
        const int32_t s = get32(image.data() + at), e = get32(image.data() + at + 4);
        // A pair that does not fit the video is skipped alone: with size 1000, 900 to 1000 becomes
        // (900, 100), while 900 to 1001 is left out.
        if (0 <= s && s < e && e <= size)
            ranges.emplace_back(s, e - s);
    }
    return true;
}

void MVSourceInfo::Delete() const { DeleteFile(path_); }

} // namespace mubix_p2p::detail
