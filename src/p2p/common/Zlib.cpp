/*
 * Packs or unpacks a whole buffer with a single zlib call. The caller's outLength gives the room
 * on entry and the bytes produced on success.
 */
#include "p2p/common/Zlib.h"

#include <zlib.h>

namespace common {

bool Zlib::ZCompress(const unsigned char* in, int inLength, unsigned char* out, int* outLength)
{
    if (!in || inLength <= 0 || !out || !outLength || *outLength <= 0)
        return false;
    z_stream s{};
    if (deflateInit(&s, 9) != Z_OK)
        return false;
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = static_cast<uInt>(inLength);
    s.next_out = out;
    s.avail_out = static_cast<uInt>(*outLength);
    // Z_FINISH in one call ends with Z_STREAM_END only when all output fitted; Z_OK or Z_BUF_ERROR
    // means the room ran out.
    const int r = deflate(&s, Z_FINISH);
    const uLong produced = s.total_out;
    deflateEnd(&s);
    if (r == Z_STREAM_END) {
        *outLength = static_cast<int>(produced);
        return true;
    }
    if (r == Z_OK || r == Z_BUF_ERROR)
        *outLength = -1;
    return false;
}

bool Zlib::ZDecompress(const unsigned char* in, int inLength, unsigned char* out, int* outLength)
{
    if (!in || inLength <= 0 || !out || !outLength || *outLength <= 0)
        return false;
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return false;
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = static_cast<uInt>(inLength);
    s.next_out = out;
    s.avail_out = static_cast<uInt>(*outLength);
    const int r = inflate(&s, Z_FINISH);
    const uLong produced = s.total_out;
    inflateEnd(&s);
    if (r == Z_STREAM_END) {
        *outLength = static_cast<int>(produced);
        return true;
    }
    // Corrupt data leaves outLength unchanged, which tells it from -1. A truncated input also
    // gives -1, so a larger output buffer does not cure every -1.
    if (r == Z_OK || r == Z_BUF_ERROR || r == Z_NEED_DICT)
        *outLength = -1;
    return false;
}

} // namespace common
