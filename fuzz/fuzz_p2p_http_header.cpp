// Feeds arbitrary bytes, in two pieces, to the incremental HTTP header reader.
#include "p2p/communicate/http/THeaderParser.h"

#include <cstddef>
#include <cstdint>

using namespace communicate::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cut lies between 0 and size. Byte 0 only picks it, so a cut of 0 or 1 makes the first
    // call read an empty buffer.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    CHttpBuffer buffer;
    THeaderParser parser;
    if (cut > 1)
        buffer.Add(data + 1, cut - 1);
    int result = parser.ResolveHeader(buffer);
    if (size > cut)
        buffer.Add(data + cut, size - cut);
    while (result == -1 && parser.parsedSize < static_cast<int>(buffer.GetLength()))
        result = parser.ResolveHeader(buffer);
    // One call more after the loop has settled, so the parser is also entered again after its last
    // result.
    result = parser.ResolveHeader(buffer);
    (void)result;
    return 0;
}
