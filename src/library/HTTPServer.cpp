#include "library/HTTPServer.h"

#include "foundation/LoopbackHost.h"

#include "platform/Singleton.h"

#include "library/ConnectionTaskQueue.h"
#include "library/FileResource.h"
#include "library/UploadBodyReader.h"
#include "library/WebFileResourceDelegate.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <thread>

struct HTTPServer::Impl {
    QMutex mutex; // guards delegate and the server's life
    // Held while a request uses the delegate; recursive so a delegate may replace itself.
    QRecursiveMutex delegateInUse;
    WebFileResourceDelegate* delegate = nullptr;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QString documentRoot; // cleaned, without a trailing "/"
};

namespace {

// The library hands a multipart body only to its own part parser, in part-sized bits; the upload
// routes read the raw body in their own pieces, so the request is read as a plain one. The
// request is the connection's own (not const), only the reader's view of it is.
bool readRawBody(const httplib::Request& req, const httplib::ContentReader& reader, httplib::ContentReceiver receiver)
{
    auto& headers = const_cast<httplib::Request&>(req).headers;
    const auto type = headers.find("Content-Type");
    const bool multipart = type != headers.end() && req.is_multipart_form_data();
    std::string saved;
    if (multipart)
        saved = std::exchange(type->second, "application/octet-stream");
    const bool read = reader(std::move(receiver));
    if (multipart)
        type->second = saved;
    return read;
}

// A GET or HEAD outside the upload routes: the document root's file, or not found.
void httpResponseForURI(const QString& path, const httplib::Request& req, httplib::Response& res)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    const QByteArray body = req.method == "HEAD" ? QByteArray() : file.readAll();
    res.status = 200;
    res.set_content(body.toStdString(), QMimeDatabase().mimeTypeForFile(path).name().toStdString());
}

void writeReply(const FileResource::Reply& reply, httplib::Response& res)
{
    res.status = reply.status;
    for (auto it = reply.headers.cbegin(); it != reply.headers.cend(); ++it)
        if (it.key() != "Content-Type")
            res.set_header(it.key().toStdString(), it.value().toStdString());
    res.set_content(reply.body.toStdString(), reply.headers.value("Content-Type", "text/plain").toStdString());
    res.set_header("Connection", "close");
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
    QMutexLocker inUse(&d->delegateInUse);
    QMutexLocker l(&d->mutex);
    d->delegate = delegate;
}

int HTTPServer::port() const { return d->port; }

bool HTTPServer::start(int port)
{
    stop();
    auto server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(kMaxBodyBytes);
    // Only requests addressed to this server: a web page that rebinds its name to 127.0.0.1
    // names itself in the Host header, and is answered nothing of the user's files.
    server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const QByteArray host =
            req.has_header("Host") ? QByteArray::fromStdString(req.get_header_value("Host")) : QByteArray();
        if (LoopbackHost::isOwn(host, this->port()))
            return httplib::Server::HandlerResponse::Unhandled;
        qWarning("Upload server: refused a request for host %s", host.constData());
        res.status = 403;
        return httplib::Server::HandlerResponse::Handled;
    });
    // The upload page learns that its uploads are over when the last connection has closed.
    server->new_task_queue = [] {
        return new ConnectionTaskQueue(CPPHTTPLIB_THREAD_POOL_COUNT,
                                       [] { platform::NotificationCenter::postToDefaultCenter("UploadingFinished"); });
    };

    auto route = [this](const httplib::Request& req, httplib::Response& res, FileResource::Request request) {
        request.method = QString::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        if (req.version != "HTTP/1.1") {
            res.status = 505;
            return;
        }
        if (!FileResource::canHandle(request.path)) {
            if (req.method == "GET" || req.method == "HEAD")
                httpResponseForURI(filePathForURI(QString::fromStdString(req.target)), req, res);
            else
                res.status = 405;
            return;
        }
        QMutexLocker inUse(&d->delegateInUse);
        FileResource resource(fileResourceDelegate());
        const FileResource::Reply reply = resource.handleRequest(request);
        inUse.unlock();
        if (reply.answered)
            writeReply(reply, res);
        else
            res.status = 404; // a request no route answers
    };

    server->Get(".*", [route](const httplib::Request& req, httplib::Response& res) { route(req, res, {}); });
    server->Post(".*",
                 [route](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                     const uint64_t total = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
                     UploadBodyReader body(QByteArray::fromStdString(req.get_header_value("Content-Type")), total);
                     const bool read = readRawBody(req, reader, [&body](const char* data, size_t length) {
                         return body.append(data, qsizetype(length));
                     });
                     if (!read || !body.finish()) {
                         qWarning("Upload server: the body of %s could not be read or stored", req.path.c_str());
                         body.discard();
                         res.status = 500;
                         return;
                     }
                     FileResource::Request request;
                     request.params = body.formFields();
                     request.uploadName = body.fileName();
                     request.uploadTempPath = body.tempPath();
                     route(req, res, request);
                     // An upload that no one took over leaves no file behind.
                     body.discard();
                 });

    const int bound =
        port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return false;
    QMutexLocker l(&d->mutex);
    d->port = bound;
    d->server = std::move(server);
    httplib::Server* raw = d->server.get();
    d->thread = std::thread([raw] { raw->listen_after_bind(); });
    return true;
}

void HTTPServer::stop()
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    {
        QMutexLocker l(&d->mutex);
        server = std::move(d->server);
        thread = std::move(d->thread);
        d->port = 0;
    }
    if (server)
        server->stop();
    if (thread.joinable())
        thread.join();
}

void HTTPServer::setDocumentRoot(const QString& folder)
{
    QMutexLocker l(&d->mutex);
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
    if (path.startsWith(QLatin1String("/start")))
        platform::NotificationCenter::postToDefaultCenter("UploadingStarted");
    else if (path.startsWith(QLatin1String("/end")))
        platform::NotificationCenter::postToDefaultCenter("UploadingFinished");
    // The path of the URI alone, decoded: the query names no file.
    path = QUrl::fromPercentEncoding(path.section(QLatin1Char('?'), 0, 0).toUtf8());
    while (path.size() > 1 && path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path += QStringLiteral("index.html");
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + path);
    if (!full.startsWith(root + QLatin1Char('/'))) {
        qWarning("Upload server: %s leaves the document root", qPrintable(uri));
        return {};
    }
    return full;
}

QString HTTPServer::hostName()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QString address;
    for (ifaddrs* i = list; i && address.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const QByteArray name(i->ifa_name);
        if (name != "en0" && name != "en1")
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return address;
}
