#pragma once

#include "platform/SharedInstance.h"
#include <QMutex>

#include <memory>

class WebFileResourceDelegate;

// The embedded HTTP server that carries the upload routes (FileResource). It listens on
// 127.0.0.1 only. The application creates it and hands it its file delegate but does not start
// it; tests start it on a free port.
class HTTPServer {
public:
    static std::shared_ptr<HTTPServer> httpServer();
    ~HTTPServer();

    WebFileResourceDelegate* fileResourceDelegate();
    // Waits for a request that is using the old delegate, so its owner may be destroyed once
    // this returns.
    void setFileResourceDelegate(WebFileResourceDelegate* delegate);

    // Starts listening on 127.0.0.1 (port 0 takes a free port); false when it could not bind.
    bool start(int port = 0);
    int port() const;
    void stop();

    // Largest request body accepted.
    static constexpr size_t kMaxBodyBytes = size_t(1) << 30;

private:
    friend class platform::SharedInstance<HTTPServer, HTTPServer>;
    HTTPServer();
    struct Impl;
    std::unique_ptr<Impl> d;
};
