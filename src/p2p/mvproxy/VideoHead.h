#pragma once

#include <cstdint>

namespace mubix_p2p::detail {

// How a music video begins: an MP4 file is a row of boxes, and its first bytes are a box header,
// a 32-bit big-endian size and a four-character type. An origin's error page, or any other bytes
// sent in the video's place, do not begin so; cached as the video's start they would be played
// first on every later play of it.
class VideoHead {
public:
    static constexpr int kLength = 8;

    // The bytes needed to judge the start of a video of the given size (0 or below: not known).
    static int NeededFor(int64_t videoSize);
    // Whether the first length bytes of a video of videoSize bytes begin as a video does; fewer
    // bytes than a box header (a video that short) cannot be judged and pass.
    static bool BeginsAsVideo(const unsigned char* head, int length, int64_t videoSize);
};

} // namespace mubix_p2p::detail
