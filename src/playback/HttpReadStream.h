#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// An HTTP GET read stream driven by its owner's thread: open() starts the request, runFor()
// moves it on for a slice of time and reports its events to the client on that thread. A reply
// whose status is not 2xx is an error: its body is never handed out as data. A service that
// sends nothing (no answer, or a body that stops) for the stall time-out is an error too.
class HttpReadStream {
public:
    enum Event { HasBytesAvailable, ErrorOccurred, EndEncountered };
    using Client = std::function<void(HttpReadStream* stream, Event event, const char* bytes, int length)>;
    using Header = std::pair<QByteArray, QByteArray>;

    HttpReadStream(const QString& url, QList<Header> headers);
    // Initialises the HTTP library, once per process; every stream makes sure of it.
    static void initLibrary();
    ~HttpReadStream();
    HttpReadStream(const HttpReadStream&) = delete;
    HttpReadStream& operator=(const HttpReadStream&) = delete;

    // Follows redirects to http and https addresses; false when that cannot be set.
    bool setShouldAutoredirect(bool on);
    void setClient(Client client) { m_client = std::move(client); }
    bool open();
    // Waits up to ms for the network and delivers what arrived; false when the stream is closed.
    bool runFor(int ms);
    void close();

    // Header fields of the final response (names as sent).
    QMap<QByteArray, QByteArray> responseHeaders() const { return m_headers; }
    int statusCode() const { return m_status; }

    // How long a stream may go without a byte before it fails; tests shorten it.
    static constexpr int kDefaultStallMs = 30000;
    static void setStallTimeout(int ms);

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    void finish(int curlCode);
    bool stalled() const;

    QString m_url;
    QList<Header> m_requestHeaders;
    std::shared_ptr<void> m_connections; // the kept connections' cache (SharedConnections) it uses
    Client m_client;
    void* m_easy = nullptr;
    void* m_multi = nullptr;
    void* m_headerList = nullptr;
    bool m_redirect = false;
    bool m_done = false;
    int m_status = 0;
    QMap<QByteArray, QByteArray> m_headers;
    qint64 m_lastActivityMs = 0; // on the steady clock
};
