#pragma once

#include <cstdint>

namespace mubix_p2p::detail {

// The state of a block: a request counter between "absent" and "present".
enum KBlockStatus : int32_t { BS_INIT = 0, BS_GETTING = 1, BS_OK = 255 };

constexpr int kBlockSize = 1024;
constexpr int kMaxRequestBlocks = 16;

// One entry of a request to a peer.
struct TBlock {
    int32_t blockId = 0;
    int32_t blockStatus = BS_INIT;
    int32_t reserved = 0;
};

// One batch asked of a peer; two of them take turns.
struct TBlockTable {
    TBlock blocks[kMaxRequestBlocks];
    int32_t count = 0;
    int32_t received = 0;
    bool wait = false;
};

// The request being assembled: references to the entries of the table being refilled.
struct TBlockBuffer {
    TBlock* blocks[kMaxRequestBlocks] = {};
    int32_t count = 0;
};

} // namespace mubix_p2p::detail
