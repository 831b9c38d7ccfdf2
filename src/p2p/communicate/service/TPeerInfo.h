#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <cstdint>

namespace communicate {

// A peer as the command bodies describe it.
struct TPeerInfo {
    int32_t userId = 0;
    TInAddr address;
    uint16_t port = 0;
    uint8_t type = 0;
};

} // namespace communicate
