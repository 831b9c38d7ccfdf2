/*
 * Runs the embedded upload server on a thread of its own and decides who answers each request. A
 * request first has its Host header checked; then the upload paths go to a FileResource built
 * around the current delegate, and other GET or HEAD requests to a file below the document root. A
 * POST body is read and stored in full before it is routed. start() and stop() swap the server,
 * its thread and the port under one mutex, and a second mutex keeps the delegate in place while a
 * request uses it.
 */
#include "library/HTTPServer.h"

#include "foundation/LoopbackHost.h"

#include "platform/Singleton.h"

#include "library/FileResource.h"
#include "library/UploadBodyReader.h"
#include "library/WebFileResourceDelegate.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <thread>

// Where both mutexes are needed, delegateInUse is taken before mutex, as a request and
// setFileResourceDelegate() both do; the opposite order could deadlock.
struct HTTPServer::Impl {
    QMutex mutex; // guards delegate and the server's life
    // Held while a request uses the delegate; recursive so a delegate may replace itself.
    QRecursiveMutex delegateInUse;
    // Not owned. Its owner must set another delegate or null before destroying it.
    WebFileResourceDelegate* delegate = nullptr;
    std::unique_ptr<platform::LoopbackHttpServer> server;
    std::thread thread;
    // 0 while no server runs.
    int port = 0;
    QString documentRoot; // cleaned, without a trailing "/"
};

namespace {

// A GET or HEAD outside the upload routes: the document root's file, or not found.
void httpResponseForURI(const QString& path, platform::HttpExchange& exchange)
{
    // An empty path, which filePathForURI() returns for a refused URI, names no file and ends in
    // the 404 too.
    QFile file;
    if (platform::KeptFile::openRegular(path, file) != platform::KeptFile::Found::File) {
        exchange.setStatus(404);
        return;
    }
    // A HEAD gets the status and type of the GET without the file being read.
    const QByteArray body = exchange.method() == "HEAD" ? QByteArray() : file.readAll();
    exchange.setStatus(200);
    exchange.setContent(body, QMimeDatabase().mimeTypeForFile(path).name().toUtf8());
}

void writeReply(const FileResource::Reply& reply, platform::HttpExchange& exchange)
{
    exchange.setStatus(reply.status);
    // The type is held back for setContent(), which takes it together with the body; bare error
    // replies carry none and fall back to "text/plain".
    for (auto it = reply.headers.cbegin(); it != reply.headers.cend(); ++it)
        if (it.key() != "Content-Type")
            exchange.setHeader(it.key(), it.value());
    exchange.setContent(reply.body, reply.headers.value("Content-Type", "text/plain"));
    exchange.setHeader("Connection", "close");
}

} // namespace

std::shared_ptr<HTTPServer> HTTPServer::httpServer() { return platform::Singleton<HTTPServer>::shared(); }

HTTPServer::HTTPServer()
    : d(std::make_unique<Impl>())
{
}

HTTPServer::~HTTPServer() { stop(); }

WebFileResourceDelegate* HTTPServer::fileResourceDelegate()
{
    QMutexLocker l(&d->mutex);
    return d->delegate;
}

void HTTPServer::setFileResourceDelegate(WebFileResourceDelegate* delegate)
{
    // Waits until a request on another thread is done with the old delegate, so after this call
    // the old one is no longer in use by a request.
    QMutexLocker inUse(&d->delegateInUse);
    QMutexLocker l(&d->mutex);
    d->delegate = delegate;
}

int HTTPServer::port() const { return d->port; }

bool HTTPServer::start(int port)
{
    // An earlier server goes first, so a failed start leaves none running.
    stop();
    std::unique_ptr<platform::LoopbackHttpServer> server = platform::LoopbackHttpServer::create();
    if (!server)
        return false;
    platform::LoopbackHttpServer::Handlers handlers;
    // Only requests addressed to this server: a web page that rebinds its name to 127.0.0.1
    // names itself in the Host header, and is answered nothing of the user's files.
    handlers.answeredBeforeRouting = [this](platform::HttpExchange& exchange) {
        // The port is asked for at each request because it is known only after bind(). Returning
        // true means the request is answered and goes no further; false passes it on to the
        // handlers below.
        const QByteArray host = exchange.header("Host");
        if (LoopbackHost::isOwn(host, this->port()))
            return false;
        qWarning("Upload server: refused a request for host %s", host.constData());
        exchange.setStatus(403);
        return true;
    };
    // The upload page learns that its uploads are over when the last connection has closed.
    handlers.lastConnectionClosed = [] { platform::NotificationCenter::postToDefaultCenter("UploadingFinished"); };

    // Takes the request by value: a GET passes an empty one, a POST one holding its form fields
    // and upload, and method and path are filled in here for both.
    auto route = [this](platform::HttpExchange& exchange, FileResource::Request request) {
        request.method = QString::fromUtf8(exchange.method());
        request.path = QString::fromUtf8(exchange.path());
        if (exchange.version() != "HTTP/1.1") {
            exchange.setStatus(505);
            return;
        }
        if (!FileResource::canHandle(request.path)) {
            // The target is passed rather than the path because filePathForURI() also matches on
            // the query. Methods other than GET and HEAD have no meaning for plain files and get
            // 405.
            if (exchange.method() == "GET" || exchange.method() == "HEAD")
                httpResponseForURI(filePathForURI(QString::fromUtf8(exchange.target())), exchange);
            else
                exchange.setStatus(405);
            return;
        }
        // Held from fetching the delegate until the reply is complete. The reply is a copy, so the
        // lock can go before writing and a slow client does not hold up a change of delegate.
        QMutexLocker inUse(&d->delegateInUse);
        FileResource resource(fileResourceDelegate());
        const FileResource::Reply reply = resource.handleRequest(request);
        inUse.unlock();
        if (reply.answered)
            writeReply(reply, exchange);
        else
            exchange.setStatus(404); // a request no route answers
    };

    handlers.get = [route](platform::HttpExchange& exchange) { route(exchange, {}); };
    handlers.post = [route](platform::HttpExchange& exchange) {
        const QByteArray declared = exchange.header("Content-Length");
        // A missing or non-numeric length gives 0.
        const uint64_t total = std::strtoull(declared.constData(), nullptr, 10);
        UploadBodyReader body(exchange.header("Content-Type"), total);
        // The body is handed over piece by piece, so an upload need not fit in memory here; an
        // append() that returns false makes the read fail.
        const bool read = exchange.readBody(
            [&body](const char* data, size_t length) { return body.append(data, qsizetype(length)); });
        if (!read || !body.finish()) {
            qWarning("Upload server: the body of %s could not be read or stored", exchange.path().constData());
            body.discard();
            exchange.setStatus(500);
            return;
        }
        FileResource::Request request;
        request.params = body.formFields();
        request.uploadName = body.fileName();
        // The stored file is discarded once route() returns, so a delegate that wants to keep it
        // must move or copy it during the call.
        request.uploadTempPath = body.tempPath();
        route(exchange, request);
        // An upload that no one took over leaves no file behind.
        body.discard();
    };

    // Until bind() succeeds nothing is stored in d; on failure the local server object is simply
    // destroyed.
    const int bound = server->bind(port, kMaxBodyBytes, std::move(handlers));
    if (bound <= 0)
        return false;
    QMutexLocker l(&d->mutex);
    d->port = bound;
    d->server = std::move(server);
    // The thread gets a plain pointer because stop() moves the owning one away. The object
    // outlives the thread, as stop() joins before its local owner goes out of scope.
    platform::LoopbackHttpServer* raw = d->server.get();
    d->thread = std::thread([raw] { raw->serve(); });
    return true;
}

void HTTPServer::stop()
{
    std::unique_ptr<platform::LoopbackHttpServer> server;
    std::thread thread;
    {
        // Everything is moved out under the mutex, but the waiting happens without it: a request
        // being served may need the same mutex for the delegate or the document root. A second
        // call finds nothing to stop.
        QMutexLocker l(&d->mutex);
        server = std::move(d->server);
        thread = std::move(d->thread);
        d->port = 0;
    }
    // Has to come before the join, which otherwise would wait for a serve() that nobody told to
    // end.
    if (server)
        server->stop();
    if (thread.joinable())
        thread.join();
}

void HTTPServer::setDocumentRoot(const QString& folder)
{
    QMutexLocker l(&d->mutex);
    // The cleaned form matters to the prefix test in filePathForURI(): "/a/docs/" becomes
    // "/a/docs". An empty folder turns file serving off.
    d->documentRoot = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString HTTPServer::documentRoot() const
{
    QMutexLocker l(&d->mutex);
    return d->documentRoot;
}

bool HTTPServer::setupBuiltInDocroot()
{
    const QString link = platform::AppHome::path() + QStringLiteral("/tmp/docroot");
    const QString target = platform::AppBundle::path() + QStringLiteral("/docroot");
    // QFile::link() does not replace an existing entry, so a link from an earlier run has to go
    // first; removing it leaves its target alone.
    QFile::remove(link);
    QDir().mkpath(QFileInfo(link).path());
    if (!QFile::link(target, link)) {
        qWarning("Upload server: cannot link %s to %s", qPrintable(link), qPrintable(target));
        return false;
    }
    setDocumentRoot(link);
    return true;
}

QString HTTPServer::filePathForURI(const QString& uri) const
{
    const QString root = documentRoot();
    if (root.isEmpty())
        return {};
    QString path = uri;
    if (path.startsWith(QLatin1String("/flash/Upload.swf?url=/files")))
        path = QStringLiteral("/flash/Upload.swf");
    // These prefixes only trigger notifications; the path is still resolved to a file below like
    // any other.
    if (path.startsWith(QLatin1String("/start")))
        platform::NotificationCenter::postToDefaultCenter("UploadingStarted");
    else if (path.startsWith(QLatin1String("/end")))
        platform::NotificationCenter::postToDefaultCenter("UploadingFinished");
    // The path of the URI alone, decoded: the query names no file.
    path = QUrl::fromPercentEncoding(path.section(QLatin1Char('?'), 0, 0).toUtf8());
    // One character is always left, so "/" survives to become "/index.html" below, while "//a/b"
    // becomes "a/b".
    while (path.size() > 1 && path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path += QStringLiteral("index.html");
    // Cleaned after decoding, so "%2e%2e" counts as "..". With the root "/a/docs", "/../x.txt"
    // becomes "/a/x.txt" and is refused. The "/" added to the root in the test also shuts out a
    // sibling such as "/a/docs2".
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + path);
    if (!full.startsWith(root + QLatin1Char('/'))) {
        qWarning("Upload server: %s leaves the document root", qPrintable(uri));
        return {};
    }
    return full;
}

// Returns the first IPv4 address found on en0 or en1, in the order the system lists them, as
// dotted text; empty when there is none.
QString HTTPServer::hostName()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QString address;
    for (ifaddrs* i = list; i && address.isEmpty(); i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const QByteArray name(i->ifa_name);
        if (name != "en0" && name != "en1")
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    // The loop ends by its condition rather than by a return, so the list is freed on each path
    // that obtained it.
    freeifaddrs(list);
    return address;
}
