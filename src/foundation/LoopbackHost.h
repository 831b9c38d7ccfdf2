#pragma once

#include <QByteArray>

// Whether the Host header of a request to one of our loopback servers names that server itself:
// "127.0.0.1" or "localhost" (in any case) with the server's port in its plain decimal form (no
// sign, leading zero or space), which may be left out when it is 80. An absent header (HTTP/1.0)
// passes. A web page that rebinds its own name to 127.0.0.1 sends that name, and must not read
// what a loopback server answers.
class LoopbackHost {
public:
    LoopbackHost() = delete;

    static bool isOwn(const QByteArray& host, int port);
    // Whether a request head (request line and header lines) is addressed to that server: its
    // one Host line passes isOwn, or it has none. A head with two Host lines is not, whatever
    // they name: a reader that takes the other one sees another host.
    static bool isOwnHead(const QByteArray& head, int port);
};
