#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// An HTTP service on a free loopback port, scripted per test: routes with status codes, bodies,
// headers, gzip, Range answers, delays, slow or cut streams, and a log of what it was asked. It
// also misbehaves on purpose as real services and networks do: it drips, cuts, hangs without
// answering, sends bodies of no announced length or of a length far beyond the song's, answers
// ranges from the wrong byte and closes kept-alive connections under a request.
class FakeService {
public:
    struct Request {
        QString method;
        QString path;
        QMap<QString, QString> query;   // decoded query and form values
        QMap<QString, QString> headers; // names in lower case
        QByteArray body;
        QByteArray target;  // path and query as sent
        int remotePort = 0; // the client's port: the requests of one kept-alive connection share it
        QByteArray rawQuery() const;
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QMap<QByteArray, QByteArray> headers;
        bool gzip = false;                     // compress the body and say so in Content-Encoding
        int delayMs = 0;                       // wait before answering
        int chunkSize = 0;                     // stream the body in pieces of this size (0: at once)
        int chunkDelayMs = 0;                  // pause between pieces, for slow streams
        qint64 dropAfter = -1;                 // announce the whole length, send this many bytes, cut
        std::function<void()> beforeDrop = {}; // called (on the server's thread) just before the cut
        bool ignoreRange = false;              // answer 200 with the whole body even when a Range is asked
        bool hang = false;                     // take the request and never answer, until the service is destroyed
        bool noLength = false;                 // no Content-Length and no chunks: the body ends when the connection
                                               // closes (also at dropAfter, which then is indistinguishable)
        qint64 rangeFrom = -1;                 // answer a Range request with 206 and a Content-Range that starts at
                                               // this byte, whatever byte was asked (a resume from the wrong offset)
        bool closeUnanswered = false;          // close the connection without a byte of answer, as a server does
                                               // that dropped a kept-alive connection just as the request came
        qint64 repeatTo = -1;                  // announce this Content-Length (none with noLength) and send the body
                                               // over and over up to it (made as it goes: a body of any size, a
                                               // hostile service)

        static Reply text(const QByteArray& body, int status = 200);
        static Reply json(const QByteArray& body, int status = 200);
    };

    using Handler = std::function<Reply(const Request&)>;

    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QString url(const QString& pathAndQuery) const;

    // A route answers one method and one exact path (query ignored); the latest route wins.
    // method "*" answers any method. Unrouted requests get 404.
    void route(const QString& method, const QString& path, Handler handler);
    void route(const QString& method, const QString& path, const Reply& reply);
    // A file with byte-range support (206 with Content-Range for "Range: bytes=a-b").
    void serveFile(const QString& path, const QByteArray& content,
                   const QByteArray& contentType = "application/octet-stream");
    void removeRoute(const QString& method, const QString& path);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& path) const;
    int requestCount(const QString& path = QString()) const;
    // Answers of repeatTo to path whose client closed the connection before the claimed length.
    int abandonedAnswers(const QString& path) const;
    void clearLog();

    static QByteArray gzip(const QByteArray& data);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
