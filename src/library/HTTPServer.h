#pragma once

#include "platform/SharedInstance.h"
#include <QMutex>
#include <QString>

#include <memory>

class WebFileResourceDelegate;

// The embedded HTTP server that carries the upload routes (FileResource). It listens on
// 127.0.0.1 only, and posts "UploadingFinished" whenever its last open connection closes. The
// application creates it and hands it its file delegate but does not start it; tests start it
// on a free port.
class HTTPServer {
public:
    static std::shared_ptr<HTTPServer> httpServer();
    ~HTTPServer();

    WebFileResourceDelegate* fileResourceDelegate();
    // Waits for a request that is using the old delegate, so its owner may be destroyed once
    // this returns.
    void setFileResourceDelegate(WebFileResourceDelegate* delegate);

    // Starts listening on 127.0.0.1 (port 0 takes a free port); false when it could not bind or
    // the HTTP server plugin, which the first start loads, is missing.
    bool start(int port = 0);
    int port() const;
    void stop();

    // The folder whose files a GET or HEAD outside the upload routes is answered from; none at
    // first, and then no such request finds a file.
    void setDocumentRoot(const QString& folder);
    QString documentRoot() const;
    // Makes <home>/tmp/docroot a link to the bundle's "docroot" folder and the document root.
    // False when the link cannot be made.
    bool setupBuiltInDocroot();
    // The file of the document root a request URI names, empty when there is none. A URI
    // beginning with "/start" or "/end" posts "UploadingStarted" or "UploadingFinished"; the
    // upload page's uploader, "/flash/Upload.swf?url=/files", is "/flash/Upload.swf". A path
    // that would leave the document root names no file.
    QString filePathForURI(const QString& uri) const;
    // The Wi-Fi address in dotted form (the first IPv4 address of "en0" or "en1"), empty when
    // there is none.
    static QString hostName();

    // Largest request body accepted.
    static constexpr size_t kMaxBodyBytes = size_t(1) << 30;

private:
    friend class platform::SharedInstance<HTTPServer, HTTPServer>;
    HTTPServer();
    struct Impl;
    std::unique_ptr<Impl> d;
};
