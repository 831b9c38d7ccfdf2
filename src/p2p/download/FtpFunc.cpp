/*
 * Adds up sixteen hash bytes; their order does not matter.
 */
#include "p2p/download/FtpFunc.h"

namespace mubix_p2p::detail {

int32_t GetMd5FilterID(const unsigned char* hash16)
{
    int32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += hash16[i];
    return sum;
}

} // namespace mubix_p2p::detail
