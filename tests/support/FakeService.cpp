/*
 * Runs an HTTP server on a free loopback port, on a thread of its own, and answers from a table of
 * handlers that tests fill by method and path. Each request passes through Impl::answer, which
 * logs it, runs its handler and turns the returned Reply into a response: whole, in ranges, in
 * slow pieces, cut short, repeated, hanging or closed unanswered. One mutex guards the routes, the
 * log, the counts of abandoned answers and the stop flag. Handlers run on the server's threads
 * without that mutex, so they may call back into the service, but must guard what they share with
 * the test.
 */
#include "support/FakeService.h"

#include "ByteRangeAnswer.h"
#include "support/Unshared.h"

#include <httplib.h>
#include <zlib.h>

#include <QUrlQuery>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The method is upper-cased and the path kept as given: "get" and "/a" make "GET /a".
std::string key(const QString& method, const QString& path)
{
    return (method.toUpper() + QLatin1Char(' ') + path).toStdString();
}

FakeService::Request toRequest(const httplib::Request& req)
{
    FakeService::Request r;
    r.method = qs(req.method);
    r.path = qs(req.path);
    for (const auto& [k, v] : req.params)
        r.query.insert(qs(k), qs(v));
    // Header names have no fixed case in HTTP; stored in lower case, they must be looked up in
    // lower case.
    for (const auto& [k, v] : req.headers)
        r.headers.insert(qs(k).toLower(), qs(v));
    r.body = QByteArray::fromStdString(req.body);
    r.target = QByteArray::fromStdString(req.target);
    r.remotePort = req.remote_port;
    return r;
}

// Closes the connection the request came on without a byte of answer: its socket is shut, and
// /dev/null takes the socket's place under the server, which writes its answer there and ends
// the connection when it reads no next request.
void closeUnanswered(const httplib::Request& req)
{
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in mine{}, peer{};
        socklen_t mineSize = sizeof mine, peerSize = sizeof peer;
        // Both ports must match, in this direction. The client may live in this same process: with
        // the server on 40000 and the client on 50000, the client's socket has 50000 as its own
        // port and is passed over. Descriptors that are no sockets fail the first call, and a
        // listening socket, having no peer, fails the second.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mineSize) != 0 || mine.sin_family != AF_INET
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0
            || ntohs(mine.sin_port) != req.local_port || ntohs(peer.sin_port) != req.remote_port)
            continue;
        shutdown(fd, SHUT_RDWR);
        const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
        // The number must stay taken, because the server still uses it and closes it later. Had it
        // been closed here, another thread could be given the same number for a new file, and the
        // server would write into that.
        dup2(nothing, fd);
        close(nothing);
        return;
    }
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Sends [begin, end) of body in pieces, pausing between them; stops early at dropAt.
bool sendPieces(const std::string& body, size_t begin, size_t end, const FakeService::Reply& reply,
                httplib::DataSink& sink)
{
    // Without a chunk size the whole span goes out as one piece.
    const size_t piece = reply.chunkSize > 0 ? size_t(reply.chunkSize) : end - begin;
    for (size_t at = begin; at < end;) {
        size_t n = std::min(piece, end - at);
        // dropAfter counts from the start of the body, not of the span. With 10 bytes, pieces of 4
        // and dropAfter 6, the first piece goes whole, the second would reach 8 and is cut to 2,
        // and the connection closes after byte 6. A dropAfter equal to the body's length drops
        // nothing.
        if (reply.dropAfter >= 0 && at + n > size_t(reply.dropAfter)) {
            // A span that starts at or past the drop point sends nothing; the test also keeps the
            // unsigned subtraction from wrapping round.
            n = size_t(reply.dropAfter) > at ? size_t(reply.dropAfter) - at : 0;
            if (n > 0)
                sink.write(body.data() + at, n);
            // Runs on the server's thread, after the last bytes are written and before the
            // connection closes.
            if (reply.beforeDrop)
                reply.beforeDrop();
            return false; // closes the connection before the announced length
        }
        if (!sink.write(body.data() + at, n))
            return false;
        at += n;
        if (at < end)
            sleepMs(reply.chunkDelayMs);
    }
    return true;
}

// Sends the next piece of the body repeated without end, from offset; the server asks for the rest.
bool sendRepeated(const std::string& body, size_t offset, size_t length, const FakeService::Reply& reply,
                  httplib::DataSink& sink)
{
    // An empty body cannot be repeated, and the remainder below would divide by zero.
    if (body.empty())
        return false;
    const size_t piece = reply.chunkSize > 0 ? size_t(reply.chunkSize) : size_t(64 * 1024);
    const size_t at = offset % body.size();
    // A piece ends at the latest where the body does, and the next call starts again at its
    // beginning. With a body of 10, offset 24 and pieces of 8, this sends the 6 bytes from
    // position 4; the next offset, 30, falls on position 0.
    const size_t n = std::min({piece, length, body.size() - at});
    if (!sink.write(body.data() + at, n))
        return false;
    sleepMs(reply.chunkDelayMs);
    return true;
}

} // namespace

struct FakeService::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // A standard mutex, not Qt's: ThreadSanitizer sees its order also when threads contend for it
    // (Qt's library, built without the sanitizer, hides that path).
    mutable std::mutex mutex;
    std::map<std::string, Handler> routes;
    QList<Request> log;
    QMap<QString, int> abandoned; // repeated answers whose client went before their end, by path
    // Hanging answers wait for this, so the server can stop.
    std::condition_variable stopping;
    // Set once, by the destructor, and never cleared.
    bool stopped = false;

    // Lets a repeated answer end between two pieces when the service is being destroyed; it could
    // otherwise keep the server's thread busy for long.
    bool serverStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }

    void hangUntilStopped()
    {
        // The wait gives up the mutex, so other requests are still answered meanwhile. A request
        // that arrives here after the stop finds the flag set and returns at once.
        std::unique_lock lock(mutex);
        stopping.wait(lock, [this] { return stopped; });
    }

    // Sends [from, size) with no announced length (close-delimited), or with a Content-Range that
    // starts at from whatever the request asked.
    static void sendFrom(const std::shared_ptr<std::string>& body, const Reply& reply, const std::string& type,
                         httplib::Response& res)
    {
        // A start past the end is held to the body's size. For a body of 10 and rangeFrom 4 the
        // headers say "bytes 4-9/10" and a length of 6.
        const size_t from = reply.rangeFrom > 0 ? std::min(size_t(reply.rangeFrom), body->size()) : 0;
        if (reply.rangeFrom >= 0) {
            res.status = 206;
            res.set_header("Content-Range",
                           "bytes " + std::to_string(from) + "-" + std::to_string(body->empty() ? 0 : body->size() - 1)
                               + "/" + std::to_string(body->size()));
            if (!reply.noLength)
                res.set_header("Content-Length", std::to_string(body->size() - from));
        }
        // The provider runs after answer() has returned, so it holds the body by shared pointer.
        // The first call, at offset 0, sends everything with its pauses and drops, then marks the
        // end.
        res.set_content_provider(type, [body, reply, from](size_t offset, httplib::DataSink& sink) {
            if (offset == 0 && !sendPieces(*body, from, body->size(), reply, sink))
                return false;
            sink.done();
            return true;
        });
    }

    // The server asks for the next piece until repeatTo bytes are sent or the client goes; the
    // length is announced unless noLength (then the body ends when the connection closes).
    void sendRepeatedUpTo(const std::shared_ptr<std::string>& body, const Reply& reply, const std::string& type,
                          const QString& path, httplib::Response& res)
    {
        const size_t total = size_t(reply.repeatTo);
        const auto next = [this, body, reply, path, total](size_t offset, size_t length, httplib::DataSink& sink) {
            // Comes before the write, so an answer ended here by the service's own stop is not
            // counted as abandoned.
            if (serverStopped())
                return false;
            // Without an announced length the server cannot know where the body ends, so it must
            // be told here.
            if (offset >= total) {
                sink.done();
                return true;
            }
            // The last piece is held to what remains: at offset 20 of 25, at most 5 bytes.
            if (sendRepeated(*body, offset, std::min(length, total - offset), reply, sink))
                return true;
            std::lock_guard lock(mutex);
            ++abandoned[path];
            return false;
        };
        if (reply.noLength)
            res.set_content_provider(type, [next](size_t offset, httplib::DataSink& sink) {
                // This kind of provider is given no length, so the largest value stands in and the
                // total alone sets the limit.
                return next(offset, std::numeric_limits<size_t>::max(), sink);
            });
        else
            res.set_content_provider(total, type, next);
    }

    // A route for the exact method wins over one for "*". The handler is returned as a copy, so it
    // can run after the mutex is released, even if the route is replaced or removed meanwhile.
    Handler find(const QString& method, const QString& path)
    {
        std::lock_guard lock(mutex);
        for (const auto& k : {key(method, path), key(QStringLiteral("*"), path)}) {
            auto it = routes.find(k);
            if (it != routes.end())
                return it->second;
        }
        return {};
    }

    void answer(const httplib::Request& req, httplib::Response& res)
    {
        Request request = toRequest(req);
        {
            // Logged before the handler runs, so a test can see a request whose answer is still
            // delayed or hanging.
            std::lock_guard lock(mutex);
            log.append(request);
        }
        Handler handler = find(request.method, request.path);
        // No route gives an empty handler, and so a 404.
        const Reply reply = handler ? handler(request) : Reply::text("not found", 404);
        if (reply.hang) {
            hangUntilStopped();
            return;
        }
        if (reply.closeUnanswered) {
            closeUnanswered(req);
            return;
        }
        // The headers go out only after this method returns, so the delay holds back the whole
        // answer, not just the body.
        sleepMs(reply.delayMs);

        // The server cuts the asked range out of the body; the status must say so.
        const bool partial = !req.ranges.empty() && !reply.ignoreRange && reply.status == 200;
        res.status = partial ? 206 : reply.status;
        for (auto it = reply.headers.begin(); it != reply.headers.end(); ++it)
            res.set_header(it.key().toStdString(), it.value().toStdString());
        // Compressed before any range is cut, so ranges and drop points count compressed bytes.
        auto body =
            std::make_shared<std::string>((reply.gzip ? FakeService::gzip(reply.body) : reply.body).toStdString());
        if (reply.gzip)
            res.set_header("Content-Encoding", "gzip");
        const std::string type = reply.contentType.toStdString();
        // The order of the cases matters: a repeated answer takes precedence over noLength,
        // rangeFrom and ignoreRange.
        if (reply.repeatTo >= 0) {
            sendRepeatedUpTo(body, reply, type, request.path, res);
            return;
        }
        // rangeFrom changes the answer only if the request asked for a range; a plain request gets
        // the body from its start.
        if (reply.noLength || (reply.rangeFrom >= 0 && !req.ranges.empty())) {
            sendFrom(body, reply, type, res);
            return;
        }
        if (partial && !ByteRangeAnswer::fit(req, res, body->size()))
            return;

        if (reply.ignoreRange) {
            // A chunked answer carries no length, so the server cannot cut a range out of it.
            res.set_chunked_content_provider(type, [body, reply](size_t offset, httplib::DataSink& sink) {
                if (offset == 0 && !sendPieces(*body, 0, body->size(), reply, sink))
                    return false;
                sink.done();
                return true;
            });
        } else if (body->empty()) {
            res.set_content(std::string(), type);
        } else {
            // A sized provider is sent as scripted: the server cuts ranges through the offset and
            // length it asks for, and never compresses the body a second time.
            res.set_content_provider(body->size(), type,
                                     [body, reply](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sendPieces(*body, offset, offset + length, reply, sink);
                                     });
        }
    }
};

FakeService::Reply FakeService::Reply::text(const QByteArray& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeService::Reply FakeService::Reply::json(const QByteArray& body, int status)
{
    Reply r = text(body, status);
    r.contentType = "application/json";
    return r;
}

// Built again from the decoded parameters, so order and escapes may differ from what the client
// sent; target keeps the request's own form.
QByteArray FakeService::Request::rawQuery() const
{
    QUrlQuery q;
    for (auto it = query.begin(); it != query.end(); ++it)
        q.addQueryItem(it.key(), it.value());
    return q.toString(QUrl::FullyEncoded).toUtf8();
}

FakeService::FakeService()
    : d(std::make_unique<Impl>())
{
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->answer(req, res); };
    // The library passes HEAD requests to the Get handlers too; they keep their method and so need
    // a route for HEAD or "*".
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Options(".*", handler);
    // Binding comes before the thread starts, so the port is known and fixed by the time the
    // constructor returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing to a server that is not yet running; a service destroyed right after its
    // making would then wait for its thread for ever.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService()
{
    {
        // Set under the mutex, so a hanging answer cannot miss the change between testing the flag
        // and going to sleep.
        std::lock_guard lock(d->mutex);
        d->stopped = true;
    }
    // Hanging answers must be released before the join, because the listening thread waits for its
    // workers before it ends.
    d->stopping.notify_all();
    d->server.stop();
    d->thread.join();
}

int FakeService::port() const { return d->port; }

QString FakeService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }

QString FakeService::url(const QString& pathAndQuery) const { return baseUrl() + pathAndQuery; }

// Replaces an earlier route of the same method and path; an answer already under way keeps the
// handler it found.
void FakeService::route(const QString& method, const QString& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes[key(method, path)] = std::move(handler);
}

void FakeService::route(const QString& method, const QString& path, const Reply& reply)
{
    route(method, path, [reply](const Request&) { return reply; });
}

void FakeService::serveFile(const QString& path, const QByteArray& content, const QByteArray& contentType)
{
    Reply reply;
    reply.body = content;
    reply.contentType = contentType;
    // Only announces ranges to the client; the cutting is done in answer(), for this as for any
    // reply of status 200.
    reply.headers.insert("Accept-Ranges", "bytes");
    route(QStringLiteral("GET"), path, reply);
}

// Later requests get a 404, unless a "*" route for the path still takes them. Removing a route
// that does not exist does nothing.
void FakeService::removeRoute(const QString& method, const QString& path)
{
    std::lock_guard lock(d->mutex);
    d->routes.erase(key(method, path));
}

QList<FakeService::Request> FakeService::requests() const
{
    std::lock_guard lock(d->mutex);
    return unshared(d->log);
}

// Searches a snapshot, so the mutex is not held during the comparison. The path must match
// exactly, without a query, and requests of every method are included.
QList<FakeService::Request> FakeService::requestsTo(const QString& path) const
{
    QList<Request> out;
    for (const Request& r : requests()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

// An empty path counts all requests.
int FakeService::requestCount(const QString& path) const
{
    return path.isEmpty() ? int(requests().size()) : int(requestsTo(path).size());
}

int FakeService::abandonedAnswers(const QString& path) const
{
    std::lock_guard lock(d->mutex);
    // A path with no abandoned answer gives 0.
    return d->abandoned.value(path);
}

void FakeService::clearLog()
{
    std::lock_guard lock(d->mutex);
    // The counts of abandoned answers are kept.
    d->log.clear();
}

QByteArray FakeService::gzip(const QByteArray& data)
{
    z_stream zs = {};
    // 31 is the largest window, 15 bits, plus 16, by which zlib writes a gzip header and trailer
    // instead of its own.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so the single deflate call below can finish; the bound depends on
    // the settings, so it is asked for after the init.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    // zlib declares its input pointer without const but does not write through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}
