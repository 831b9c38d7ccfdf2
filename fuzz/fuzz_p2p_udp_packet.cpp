// Hands arbitrary datagrams, from a known sender, to the UDP client's receiving side, which
// checks, unwraps and joins them.
#include "p2p/communicate/udp/UdpClient.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace communicate;
using namespace communicate::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UdpClient* client = [] {
        auto* c = new UdpClient;
        c->AddKnownHost(TInAddr::FromBytes(127, 0, 0, 1), 9);
        c->SetReceiveNotify(nullptr, [](void*, const TReceivePackageBuffer& b) {
            volatile unsigned char sink = 0;
            for (int i = 0; i < b.length; ++i)
                sink = sink ^ b.data[i];
        });
        return c;
    }();
    const TSockAddr from{TInAddr::FromBytes(127, 0, 0, 1), 9};
    // Several datagrams in one input, each preceded by its length byte, so fragments can meet.
    size_t pos = 0;
    while (pos < size) {
        const size_t length = data[pos++] * 8u;
        const size_t n = length < size - pos ? length : size - pos;
        client->ReceiveDatagram(std::vector<unsigned char>(data + pos, data + pos + n), from);
        pos += n;
    }
    return 0;
}
