#pragma once

#include <httplib.h>

// An HTTP server that serves on a socket listening already (listenOnServicePort), bound before
// the HTTP library was loaded: it takes the socket as its own, and listen_after_bind() serves on
// it and closes it with the server's stop().
class AdoptingServer : public httplib::Server {
public:
    void adopt(socket_t listening) { svr_sock_ = listening; }
};
