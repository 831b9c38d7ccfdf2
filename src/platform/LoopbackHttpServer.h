#pragma once

#include "platform/HttpExchange.h"

#include <QtPlugin>

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// An HTTP server on 127.0.0.1. The HTTP library and the TLS and compression libraries it links
// take some 9 million instructions to load and set up; a plugin of their own
// (build/plugins/libmubix_httpserver.so) holds the server, loaded when the first server is made,
// so a start that serves nothing never loads them.
class LoopbackHttpServer {
public:
    struct Handlers {
        // Asked first of every request; true when it has answered the request itself.
        std::function<bool(HttpExchange&)> answeredBeforeRouting;
        // GET and HEAD.
        std::function<void(HttpExchange&)> get;
        std::function<void(HttpExchange&)> post;
        // Called on the thread of the connection that closed last while none is left open.
        std::function<void()> lastConnectionClosed;
    };

    virtual ~LoopbackHttpServer() = default;

    // Binds 127.0.0.1 at the port (0: a free one) for these handlers; the bound port, or 0 when
    // it could not bind.
    virtual int bind(int port, size_t maxBodyBytes, Handlers handlers) = 0;
    // Serves the bound port until stop(), on the calling thread.
    virtual void serve() = 0;
    // Ends serve() (from any thread) once the connections under way are answered.
    virtual void stop() = 0;

    // A new server from the plugin, which the first call loads; null when there is no plugin or
    // it does not load (said in the log).
    static std::unique_ptr<LoopbackHttpServer> create();
    // Whether the plugin has been loaded in this process.
    static bool loaded();
};

// What the plugin hands the platform.
class LoopbackHttpServerPlugin {
public:
    virtual ~LoopbackHttpServerPlugin() = default;
    virtual std::unique_ptr<LoopbackHttpServer> createServer() = 0;
};

} // namespace platform

#define MubixLoopbackHttpServer_iid "org.mubix.LoopbackHttpServer/1"
Q_DECLARE_INTERFACE(platform::LoopbackHttpServerPlugin, MubixLoopbackHttpServer_iid)
