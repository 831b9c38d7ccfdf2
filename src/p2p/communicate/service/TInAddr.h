#pragma once

#include <cstdint>
#include <string>

namespace communicate {

// An IPv4 address; the address value is in network byte order.
struct TInAddr {
    int16_t family = 0;
    uint32_t address = 0;

    static TInAddr FromLong(uint32_t networkOrder);
    static TInAddr FromBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    // A text that is not a dotted quad gives 255.255.255.255, which callers treat as invalid.
    static TInAddr FromString(const std::string& text);
    std::string ToString() const;
    // Only an IPv4 record with address 0 is empty.
    bool IsEmpty() const { return family == 2 && address == 0; }
    bool operator==(const TInAddr& o) const { return family == o.family && address == o.address; }
};

// An address and a port in host byte order.
struct TSockAddr {
    TInAddr addr;
    int port = 0;
};

} // namespace communicate
