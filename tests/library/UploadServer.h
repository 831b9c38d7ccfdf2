#pragma once

#include "library/HTTPServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

// The embedded upload server started on a free loopback port with the given file delegate.
struct UploadServer {
    explicit UploadServer(WebFileResourceDelegate* delegate)
    {
        HTTPServer::httpServer()->setFileResourceDelegate(delegate);
        EXPECT_TRUE(HTTPServer::httpServer()->start(0));
    }
    ~UploadServer()
    {
        HTTPServer::httpServer()->stop();
        HTTPServer::httpServer()->setFileResourceDelegate(nullptr);
    }
    httplib::Client client() { return httplib::Client("127.0.0.1", HTTPServer::httpServer()->port()); }
};
