#pragma once

#include "ServicePort.h"

#include <httplib.h>

#include <string>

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
