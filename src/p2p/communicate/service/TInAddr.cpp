/*
 * Converts IPv4 addresses between bytes, text and a 32-bit network-order value. The factories all
 * end in FromLong, which sets the family that ToString requires.
 */
#include "p2p/communicate/service/TInAddr.h"

#include <arpa/inet.h>
#include <cstring>

namespace communicate {

TInAddr TInAddr::FromLong(uint32_t networkOrder)
{
    TInAddr a;
    a.family = 2;
    a.address = networkOrder;
    return a;
}

TInAddr TInAddr::FromBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    // Copying instead of shifting keeps a first in memory whatever the host's byte order.
    std::memcpy(&value, bytes, 4);
    return FromLong(value);
}

TInAddr TInAddr::FromString(const std::string& text) { return FromLong(inet_addr(text.c_str())); }

std::string TInAddr::ToString() const
{
    if (family != 2)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

} // namespace communicate
