// Decodes arbitrary bytes as a chunked body, fed in pieces into small output areas.
#include "p2p/communicate/http/HttpChunked.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using communicate::detail::HttpChunked;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Both sizes start at 1, because a piece of 0 would never move pos on: first bytes 64 and 33
    // give a room of 1 and a piece of 2.
    const int room = 1 + data[0] % 64;
    const size_t piece = 1 + data[1] % 32;
    HttpChunked decoder;
    std::vector<char> out(static_cast<size_t>(room));
    long total = 0;
    for (size_t pos = 2; pos < size; pos += piece) {
        decoder.AddBuffer(data + pos, static_cast<int>(size - pos < piece ? size - pos : piece));
        for (;;) {
            int length = room;
            const int result = decoder.ReadBuffer(out.data(), length);
            if (length < 0 || length > room)
                abort();
            total += length;
            // One piece may decode to more than the room holds, so reading goes on until a call
            // yields nothing or the result is no longer CR_CONTINUE.
            if (result != HttpChunked::CR_CONTINUE || length == 0)
                break;
        }
    }
    if (total != decoder.GetTotalLength())
        abort();
    return 0;
}
