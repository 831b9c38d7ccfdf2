#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Ports the kernel has just found free, for a server that takes a first port to try rather than
// port 0. Nothing holds them after the call; a server that finds one taken meanwhile moves on.
// Plain sockets: Qt's sockets ask the system's proxy settings first, on a thread of libproxy's
// whose races with Qt the thread sanitizer reports in every process at start.
inline int freePort(int type, in_addr_t address)
{
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(address);
    socklen_t length = sizeof bound;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        port = ntohs(bound.sin_port);
    ::close(fd);
    return port;
}
inline int freeUdpPort() { return freePort(SOCK_DGRAM, INADDR_ANY); }
inline int freeTcpPort() { return freePort(SOCK_STREAM, INADDR_LOOPBACK); }
