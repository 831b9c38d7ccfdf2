/*
 * Replaces a command's bytes with its own copy and sets the payload range inside that copy.
 */
#include "p2p/communicate/service/CommandBuffer.h"

#include <cassert>

namespace communicate {

void CommandBuffer::CopyMemory(const unsigned char* source, int sourceLength, int offset, int payloadLen)
{
    if (!source || sourceLength <= 0) {
        data.clear();
        data.shrink_to_fit();
        length = 0;
        payload = nullptr;
        payloadOffset = 0;
        payloadLength = 0;
        return;
    }
    assert(offset >= 0 && payloadLen >= 0 && offset + payloadLen <= sourceLength);
    data.assign(source, source + sourceLength);
    length = sourceLength;
    // payload points into data, so it is taken only after assign, which may move the bytes to new
    // storage.
    payload = data.data() + offset;
    payloadOffset = offset;
    payloadLength = payloadLen;
}

} // namespace communicate
