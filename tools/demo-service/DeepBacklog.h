#pragma once

#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// Listening again on a listening socket only sets the length of its queue: as deep as the system
// allows.
inline void deepenQueue(socket_t listening, int port)
{
    if (::listen(listening, SOMAXCONN) != 0)
        std::fprintf(stderr, "port %d keeps a queue of five connections: %s\n", port, std::strerror(errno));
}

// Binds an HTTP server to any free port of host with as deep a queue of connections
// waiting to be accepted as the system allows; the port, or -1. httplib listens with a queue of
// five, far less than a real service: a client that opens many connections at once loses the
// rest to the kernel, which lets them in one, two, four, eight... seconds later as its accept
// thread catches up, so that on a busy machine they wait past a client's time-out.
inline int bindWithDeepBacklog(httplib::Server& server, const std::string& host)
{
    socket_t bound = INVALID_SOCKET;
    server.set_socket_options([&bound](socket_t sock) {
        httplib::default_socket_options(sock);
        bound = sock;
    });
    const int result = server.bind_to_any_port(host);
    server.set_socket_options(httplib::default_socket_options);
    if (result > 0)
        deepenQueue(bound, result);
    return result;
}

// Binds the demo service's server to 127.0.0.1:port (0 picks a free port) with a deep queue; the
// bound port, or -1. The service's front binds it before it loads the routes, the router when it
// runs in process: both bind it alike.
inline int bindServicePort(httplib::Server& server, int port)
{
    // An answer goes out as two writes, its header and then its body; on a kept-alive connection
    // Nagle's rule holds the body back until the client acknowledges the header, which a client
    // that delays its acknowledgements does only after 40 ms. The option is set on the listening
    // socket, which the accepted connections take it from: before the bind.
    server.set_tcp_nodelay(true);
    // The port is bound before the service has made its catalogue, so that a client started
    // beside it connects at once: its connections wait in the queue until the server runs, and
    // httplib's queue of five would lose the rest of a start's burst to the kernel's retries,
    // seconds apart.
    if (port == 0)
        return bindWithDeepBacklog(server, "127.0.0.1");
    // A port named by the caller is taken only while no one listens there. httplib's own options
    // let every server that asks share a port (SO_REUSEPORT): a probe whose free port was taken
    // in between would get half its requests answered by the other server, and never know.
    socket_t bound = INVALID_SOCKET;
    server.set_socket_options([&bound](socket_t sock) {
        int yes = 1;
        if (setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0)
            std::perror("demo-service: SO_REUSEADDR");
        bound = sock;
    });
    const bool ok = server.bind_to_port("127.0.0.1", port);
    server.set_socket_options(httplib::default_socket_options);
    if (ok)
        deepenQueue(bound, port);
    return ok ? port : -1;
}
