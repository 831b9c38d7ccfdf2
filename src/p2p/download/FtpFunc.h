#pragma once

#include <cstdint>

namespace mubix_p2p::detail {

// The sum of the 16 hash bytes (0 .. 4080): a file's choice among the command servers.
int32_t GetMd5FilterID(const unsigned char* hash16);

} // namespace mubix_p2p::detail
