#pragma once

#include "platform/LoopbackHttpServer.h"

#include <httplib.h>

// The loopback HTTP server over the HTTP library: each connection is served on a thread of its
// task queue (ConnectionTaskQueue), which counts them for lastConnectionClosed.
class HttpLibServer : public platform::LoopbackHttpServer {
public:
    int bind(int port, size_t maxBodyBytes, Handlers handlers) override;
    void serve() override;
    void stop() override;

private:
    httplib::Server m_server;
    Handlers m_handlers;
};
