#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <cstdint>
#include <vector>

namespace communicate {

// The 16-bit id that begins every command body.
using KCommandID = uint16_t;

// One received command as handed to the observers; it owns a copy of the bytes.
struct CommandBuffer {
    int64_t serial = 0;
    TSockAddr from;
    int64_t sessionId = 0;
    std::vector<unsigned char> data;
    int length = 0;
    const unsigned char* payload = nullptr;
    int payloadOffset = 0;
    int payloadLength = 0;

    // A null source frees the copy and zeroes every field of the data.
    void CopyMemory(const unsigned char* source, int sourceLength, int offset, int payloadLen);
};

} // namespace communicate
