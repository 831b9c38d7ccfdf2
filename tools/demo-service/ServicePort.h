#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The demo service's port, bound with no more than the C library: the service's front binds it
// before the loader has brought in the HTTP library (and the TLS and compression libraries it
// links), and the routes then serve on the listening socket (AdoptingServer).

// Listening again on a listening socket only sets the length of its queue: as deep as the system
// allows.
inline void deepenQueue(int listening, int port)
{
    if (::listen(listening, SOMAXCONN) != 0)
        std::fprintf(stderr, "port %d keeps a queue of five connections: %s\n", port, std::strerror(errno));
}

// A socket listening on 127.0.0.1:port (0 picks a free port) with as deep a queue as the system
// allows; the bound port and the socket in listening, or -1 (and listening -1).
inline int listenOnServicePort(int port, int& listening)
{
    listening = -1;
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        std::perror("demo-service: socket");
        return -1;
    }
    int yes = 1;
    // A port named by the caller is taken only while no one listens there: SO_REUSEPORT would let
    // another server that asks share it, and a probe whose free port was taken in between would
    // get half its requests answered by the other server, and never know. A free port the kernel
    // picks is the server's alone either way.
    const int reuse = port == 0 ? SO_REUSEPORT : SO_REUSEADDR;
    if (setsockopt(sock, SOL_SOCKET, reuse, &yes, sizeof yes) != 0)
        std::perror("demo-service: SO_REUSEADDR");
    // An answer goes out as two writes, its header and then its body; on a kept-alive connection
    // Nagle's rule holds the body back until the client acknowledges the header, which a client
    // that delays its acknowledgements does only after 40 ms. The accepted connections take the
    // option from the listening socket.
    if (setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) != 0)
        std::perror("demo-service: TCP_NODELAY");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // The queue is as deep as the system allows: the port is bound before the service has made
    // its catalogue, so that a client started beside it connects at once, and its start's burst
    // of connections waits in the queue until the server runs. A short queue would lose the rest
    // to the kernel, which lets them in one, two, four, eight... seconds later.
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(sock, SOMAXCONN) != 0
        || getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(sock);
        return -1;
    }
    listening = sock;
    return ntohs(address.sin_port);
}
