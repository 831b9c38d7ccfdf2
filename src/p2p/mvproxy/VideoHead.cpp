/*
 * Judges a start by its first eight bytes alone: a box size that the video can hold, then four
 * letters, digits or spaces.
 */
#include "p2p/mvproxy/VideoHead.h"

#include <algorithm>

namespace mubix_p2p::detail {

namespace {

bool isBoxTypeCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

} // namespace

int VideoHead::NeededFor(int64_t videoSize)
{
    return videoSize > 0 ? static_cast<int>(std::min<int64_t>(kLength, videoSize)) : kLength;
}

bool VideoHead::BeginsAsVideo(const unsigned char* head, int length, int64_t videoSize)
{
    if (length < kLength)
        return true;
    // A page beginning "<!DO" reads as a box size of 1008813135, so it is refused for a video
    // known to have 50000000 bytes.
    const uint32_t boxSize = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
    // 0: the box runs to the file's end; 1: a 64-bit size follows the type.
    const bool sizeFits = boxSize == 0 || boxSize == 1
        || (boxSize >= uint32_t(kLength) && (videoSize <= 0 || int64_t(boxSize) <= videoSize));
    return sizeFits && std::all_of(head + 4, head + 8, isBoxTypeCharacter);
}

} // namespace mubix_p2p::detail
