/*
 * Opens, re-creates and closes a non-blocking UDP socket and moves single datagrams through it,
 * either straight to the far host or wrapped for a relay. RecvBuffer and SendBuffer choose the
 * path by the relay mode, so callers name the far end the same way in both. The descriptor is
 * atomic because one thread may re-create the socket while another waits on it; -1 means there is
 * none at the moment. Addresses stay in network byte order throughout, while ports are in host
 * order outside the system calls and the relay header.
 */
#include "p2p/communicate/udp/UdpSocket.h"

#include "p2p/common/Clock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace communicate::detail {

UdpSocket::~UdpSocket()
{
    if (descriptor_ != -1)
        Close();
}

bool UdpSocket::Open()
{
    assert(descriptor_ == -1);
    if (port_ <= 0)
        return false;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd == -1)
        return false;
    // Without this a receive with nothing queued would block the calling thread; now it fails at
    // once and RecvBuffer returns false.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(static_cast<uint16_t>(port_));
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        TraceAlways("failed udp bind(%d): errno %d", port_, errno);
        close(fd);
        return false;
    }
    const int size = 32768;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0
        || setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
        TraceAlways("failed udp setsockopt(SO_SENDBUF): errno %d", errno);
    // Stored only after the bind has succeeded, so a thread that reads the descriptor gets either
    // -1 or a bound socket.
    descriptor_ = fd;
    return true;
}

void UdpSocket::Close()
{
    // The swap to -1 comes before the close, so a later reader does not pick up a number the
    // system may already have given to something else.
    const int fd = descriptor_.exchange(-1);
    assert(fd != -1);
    close(fd);
}

void UdpSocket::ReinitSocket()
{
    if (descriptor_ != -1)
        Close();
    // If this fails the descriptor stays at -1, and a later call skips the close and tries to open
    // again.
    Open();
}

bool UdpSocket::RecvBuffer(void* buffer, int& size, TSockAddr& from)
{
    if (relayMode_)
        return RecvBufferByProxy(buffer, size, from);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const ssize_t n =
        recvfrom(descriptor_, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&peer), &len);
    // On the direct path an empty datagram counts as nothing received, unlike on the relay path,
    // where it is delivered with size 0.
    if (n <= 0)
        return false;
    size = static_cast<int>(n);
    from.addr = TInAddr::FromLong(peer.sin_addr.s_addr);
    from.port = ntohs(peer.sin_port);
    return true;
}

bool UdpSocket::SendBuffer(const TInAddr& to, int port, const void* data, int size)
{
    assert(size >= 0 && size <= kMaxDatagram);
    if (relayMode_)
        return SendBufferByProxy(to, port, data, size);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = to.address;
    at.sin_port = htons(static_cast<uint16_t>(port));
    return sendto(descriptor_, data, static_cast<size_t>(size), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&at),
                  sizeof at)
        == size;
}

void UdpSocket::SetRelay(const TInAddr& address, int port, bool on)
{
    relayAddress_ = address;
    relayPort_ = port;
    relayMode_ = on;
}

bool UdpSocket::SendBufferByProxy(const TInAddr& to, int port, const void* data, int size)
{
    // The header takes 10 of the 8192 bytes, so 8182 bytes of data are the most that fit; the
    // check also guards the copy into the packet below.
    if (size < 0 || size > kMaxRelayDatagram - kRelayHeader) {
        TraceAlways("udp relay: a datagram of %d bytes is larger than the relay takes", size);
        return false;
    }
    unsigned char packet[kMaxRelayDatagram] = {0, 0, 0, 1}; // reserved, fragment 0, an IPv4 address
    std::memcpy(packet + 4, &to.address, 4);
    const uint16_t farPort = htons(static_cast<uint16_t>(port));
    std::memcpy(packet + 8, &farPort, 2);
    std::memcpy(packet + kRelayHeader, data, static_cast<size_t>(size));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = relayAddress_.address;
    at.sin_port = htons(static_cast<uint16_t>(relayPort_));
    const size_t total = static_cast<size_t>(size) + kRelayHeader;
    return sendto(descriptor_, packet, total, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&at), sizeof at)
        == static_cast<ssize_t>(total);
}

bool UdpSocket::RecvBufferByProxy(void* buffer, int& size, TSockAddr& from)
{
    unsigned char packet[kMaxRelayDatagram];
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n =
        recvfrom(descriptor_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    // A datagram of the header alone is taken: an empty one from the far end.
    if (n < kRelayHeader)
        return false;
    // The header names whom the datagram is from: only the relay may say so, or any host could
    // pass for a server or a peer.
    if (sender.sin_addr.s_addr != relayAddress_.address || ntohs(sender.sin_port) != relayPort_) {
        TraceAlways("udp relay: dropped a datagram from %s:%d, which is not the relay",
                    TInAddr::FromLong(sender.sin_addr.s_addr).ToString().c_str(), ntohs(sender.sin_port));
        return false;
    }
    static const unsigned char kIpv4Whole[4] = {0, 0, 0, 1};
    if (std::memcmp(packet, kIpv4Whole, 4) != 0) {
        TraceAlways("udp relay: dropped a datagram that is not a whole one from an IPv4 address");
        return false;
    }
    uint32_t farAddress = 0;
    uint16_t farPort = 0;
    std::memcpy(&farAddress, packet + 4, 4);
    std::memcpy(&farPort, packet + 8, 2);
    from.addr = TInAddr::FromLong(farAddress);
    from.port = ntohs(farPort);
    // With room for 1500 bytes, a packet of 110 gives size 100, one of 10 gives 0, and one of 1600
    // is cut from 1590 to 1500.
    size = std::min(size, static_cast<int>(n) - kRelayHeader);
    std::memcpy(buffer, packet + kRelayHeader, static_cast<size_t>(size));
    return true;
}

} // namespace communicate::detail
