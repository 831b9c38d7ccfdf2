// Datagrams that reach the UDP endpoint in relay mode, sent over loopback by the relay or by
// another host: only the relay's are taken, only whole ones from an IPv4 address; the far end is
// the one its header names and the data is what follows the header, cut to the reader's room.
// The input's first byte chooses the sender (bit 7) and the room (the rest, in units of 64 bytes).
#include "FuzzCheck.h"

#include "p2p/communicate/udp/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace communicate;
using namespace communicate::detail;

namespace {

// A plain UDP socket on a port the system chooses on the loopback address.
int loopbackSocket(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    FUZZ_CHECK(fd != -1);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    FUZZ_CHECK(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0);
    FUZZ_CHECK(getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) == 0);
    port = ntohs(at.sin_port);
    return fd;
}

struct Endpoints {
    int relay = -1;
    int stranger = -1;
    UdpSocket* socket = nullptr;
    uint16_t port = 0;

    Endpoints()
    {
        uint16_t relayPort = 0;
        uint16_t strangerPort = 0;
        relay = loopbackSocket(relayPort);
        stranger = loopbackSocket(strangerPort);
        // The endpoint takes a port of its own; one the system just gave out and took back is free.
        const int probe = loopbackSocket(port);
        close(probe);
        socket = new UdpSocket(port);
        FUZZ_CHECK(socket->Open());
        socket->SetRelay(TInAddr::FromBytes(127, 0, 0, 1), relayPort, true);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Endpoints ends;
    if (size == 0)
        return 0;
    const bool fromRelay = (data[0] & 0x80) == 0;
    const int room = (data[0] & 0x7f) * 64;
    // Past the most the endpoint reads, so that longer datagrams are seen cut.
    const size_t length = std::min<size_t>(size - 1, 2 * UdpSocket::kMaxRelayDatagram);
    const uint8_t* datagram = data + 1;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(ends.port);
    FUZZ_CHECK(
        sendto(fromRelay ? ends.relay : ends.stranger, datagram, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to)
        == static_cast<ssize_t>(length));

    std::vector<unsigned char> buffer(static_cast<size_t>(room) + 1, 0xAB);
    int got = room;
    TSockAddr from;
    const bool taken = ends.socket->RecvBuffer(buffer.data(), got, from);

    const size_t read = std::min<size_t>(length, UdpSocket::kMaxRelayDatagram);
    static const uint8_t kWholeIpv4[4] = {0, 0, 0, 1};
    const bool whole = read >= UdpSocket::kRelayHeader && std::memcmp(datagram, kWholeIpv4, 4) == 0;
    FUZZ_CHECK(taken == (fromRelay && whole));
    if (!taken)
        return 0;
    uint32_t farAddress = 0;
    uint16_t farPort = 0;
    std::memcpy(&farAddress, datagram + 4, 4);
    std::memcpy(&farPort, datagram + 8, 2);
    FUZZ_CHECK(from.addr == TInAddr::FromLong(farAddress));
    FUZZ_CHECK(from.port == ntohs(farPort));
    FUZZ_CHECK(got == std::min<int>(room, static_cast<int>(read) - UdpSocket::kRelayHeader));
    FUZZ_CHECK(std::memcmp(buffer.data(), datagram + UdpSocket::kRelayHeader, static_cast<size_t>(got)) == 0);
    // Nothing written past the room.
    FUZZ_CHECK(buffer[static_cast<size_t>(room)] == 0xAB);
    return 0;
}
