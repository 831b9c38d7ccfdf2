// Reads arbitrary text as a server list (plain, hex-coded binary and packed forms) and then
// asks it for servers.
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/service/ServiceList.h"

#include <cstddef>
#include <cstdint>
#include <string>

using communicate::detail::ServiceList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    // The first byte picks the form: the text as it is, or the rest hex-coded as a binary list.
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        text = common::BinToHex(text.data(), static_cast<int>(text.size()));
    // Host names are answered here, never by the system's resolver: one of two names an address.
    ServiceList list([](const std::string& host) { return host.size() % 2 ? std::string() : std::string("10.1.2.3"); });
    list.AppendServerList(text);
    for (int serviceId : {1, 4, 44, 160, 179}) {
        list.GetCommandServerCount(serviceId);
        communicate::TSockAddr to;
        uint16_t id = static_cast<uint16_t>(data[0]);
        for (int index = 0; index < 3; ++index)
            list.MapServer(index, serviceId, to, id, data[0] % 4);
    }
    return 0;
}
