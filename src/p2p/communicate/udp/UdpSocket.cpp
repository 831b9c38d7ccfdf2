#include "p2p/communicate/udp/UdpSocket.h"

#include "p2p/common/Clock.h"

#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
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
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    descriptor_ = fd;
    return true;
}

void UdpSocket::Close()
{
    const int fd = descriptor_.exchange(-1);
    assert(fd != -1);
    close(fd);
}

void UdpSocket::ReinitSocket()
{
    if (descriptor_ != -1)
        Close();
    Open();
}

bool UdpSocket::RecvBuffer(void* buffer, int& size, TSockAddr& from)
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const ssize_t n =
        recvfrom(descriptor_, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&peer), &len);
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
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = to.address;
    at.sin_port = htons(static_cast<uint16_t>(port));
    return sendto(descriptor_, data, static_cast<size_t>(size), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&at),
                  sizeof at)
        == size;
}

} // namespace communicate::detail
