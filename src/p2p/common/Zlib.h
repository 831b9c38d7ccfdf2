#pragma once

namespace common {

// One-shot zlib-format compression of a whole buffer.
class Zlib {
public:
    // Level 9. Output too small: outLength -1 and false; zlib error: false, outLength unchanged.
    static bool ZCompress(const unsigned char* in, int inLength, unsigned char* out, int* outLength);
    // True only when the stream ends inside the buffers; a full output, a short input or a
    // dictionary request gives outLength -1.
    static bool ZDecompress(const unsigned char* in, int inLength, unsigned char* out, int* outLength);
};

} // namespace common
