#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// One request of the application's HTTP client (libcurl underneath). Set it up, then start it
// asynchronously (finish or failure is reported on the main thread) or synchronously (the calling
// thread waits for the result; from the main thread it fails at once, since the main thread
// never waits for the network). Every request names the application in its user agent and,
// unless told otherwise, asks the service-region rule before it touches the network.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Ptr = std::shared_ptr<HttpRequest>;
    using Handler = std::function<void(HttpRequest& request)>;
    using Header = std::pair<QByteArray, QByteArray>;

    static Ptr create(const QString& url);

    // Inactivity time-out when nobody sets one, in seconds.
    static constexpr int kDefaultTimeOutSeconds = 10;
    // The least rate of a reply, in bytes a second on average from the request's start, once its
    // time-out has passed since then: a reply that drips (a byte each second never lets the
    // inactivity time-out pass) ends as a silent one does, an honest slow one goes on. Requests
    // of this client carry answers bounded in size (lists, pictures, lyrics); songs and
    // downloads are read elsewhere, bounded by their progress alone.
    static constexpr qint64 kLeastBytesPerSecond = 1024;
    // A reply body may not grow beyond this unless the caller sets another bound.
    static constexpr qint64 kDefaultMaxResponseBytes = 64LL * 1024 * 1024;

    // --- Set-up (before start) ---
    QString url() const { return m_url; }
    void setRequestMethod(const QString& method) { m_method = method; }
    QString requestMethod() const { return m_method; }
    void setPostBody(const QByteArray& body) { m_postBody = body; }
    QByteArray postBody() const { return m_postBody; }
    // Replaces a header of the same name (names compare without case).
    void addRequestHeader(const QByteArray& name, const QByteArray& value);
    QByteArray requestHeader(const QByteArray& name) const;
    QList<Header> requestHeaders() const { return m_requestHeaders; }
    void setTimeOutSeconds(int seconds) { m_timeOutSeconds = seconds; }
    int timeOutSeconds() const { return m_timeOutSeconds; }
    // The longest the whole exchange may take, however its bytes trickle in, in seconds (0, the
    // default: no such bound, only the inactivity time-out).
    void setWholeExchangeSeconds(int seconds) { m_wholeExchangeSeconds = seconds; }
    int wholeExchangeSeconds() const { return m_wholeExchangeSeconds; }
    // The most bytes a reply may carry, counted as they arrive: past it the transfer stops and
    // the request fails ("reply too large"). Set it to the bound of the reader the reply goes to,
    // so that nothing is received that the reader would refuse.
    void setMaxResponseBytes(qint64 bytes) { m_maxResponseBytes = bytes; }
    qint64 maxResponseBytes() const { return m_maxResponseBytes; }
    // A reply that says "Content-Encoding: gzip" is inflated as it arrives, and the bound counts
    // the inflated bytes as well as those received; the reply is what the stream made, or the
    // bytes as received when they hold no complete stream.
    void setInflatesGzip(bool on) { m_inflatesGzip = on; }
    bool inflatesGzip() const { return m_inflatesGzip; }
    // Asks for a picture: a reply of at most PictureDecoder::kMaxBytes, held back while a few
    // pictures are on their way or held (HttpSharedQueue).
    void setCarriesPicture();
    bool carriesPicture() const { return m_carriesPicture; }
    // Whether the picture is for a view on screen when asked for (so unless told otherwise):
    // the pictures of views off screen wait behind those on screen (HttpSharedQueue).
    void setPictureOnScreen(bool onScreen) { m_pictureOnScreen = onScreen; }
    bool pictureOnScreen() const { return m_pictureOnScreen; }
    // Whether a synchronous caller waits for the request (startSynchronous).
    bool callerWaits() const { return m_callerWaits; }
    // Handlers may be replaced or cleared from any thread until the report runs; clearing them
    // cancels it. The request lets go of them once it has reported, or knows it never will.
    void setCompletionHandler(Handler handler);
    void setFailedHandler(Handler handler);

    // --- User agent and region check ---
    // "IPad-<version>", computed once per process.
    static QString MXUserAgentCommon();
    // The user agent of a request that sets none: "<common>-Undefined".
    static QString defaultUserAgentString();
    // Sets the "User-Agent" header to "<common>-<tag>".
    void SetMXUserAgent(const QString& tag);
    // The "User-Agent" that goes on the wire.
    QByteArray effectiveUserAgent() const;
    bool isNeedCheckIP() const { return m_isNeedCheckIP; }
    void setIsNeedCheckIP(bool need) { m_isNeedCheckIP = need; }
    static bool CheckUserAgent() { return true; }
    // Whether the service-region rule lets this request go on the network; may block while the
    // region question is put to the service.
    bool CheckChinaIp() const;
    // Tap on each block of reply bytes as it arrives (as received, before any inflating), called
    // on the network thread; the block is still kept for the reply.
    void setDidUnicomData(std::function<void(const QByteArray& block)> tap) { m_tap = std::move(tap); }

    // --- Running ---
    void startAsynchronous();
    void startSynchronous();
    // Stops the request from any thread: a transfer under way ends at the network thread's next
    // turn (its connection closed, no more bytes read), one not yet begun never starts. It ends
    // as failed ("cancelled") without calling a handler; a synchronous caller wakes.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // A synchronous request is carried out on the calling thread itself (HttpSharedQueue::perform)
    // rather than handed to the shared network thread: for requests whose caller waits on the
    // way to something the listener waits for.
    void setRunsOnCallingThread(bool on) { m_runsOnCallingThread = on; }

    // --- Result (valid once finished or failed) ---
    bool isFinished() const;
    bool failed() const { return m_failed; }
    // Why the request failed, for logs; empty on success.
    QString errorText() const { return m_errorText; }
    int responseStatusCode() const { return m_statusCode; }
    QByteArray responseData() const { return m_responseData; }
    // The last value of a reply header, names compared without case; null when absent.
    QByteArray responseHeader(const QByteArray& name) const;
    // The last value of a header in the list, names compared without case; null when absent.
    static QByteArray headerValue(const QList<Header>& headers, const QByteArray& name);
    QList<Header> responseHeaders() const { return m_responseHeaders; }

    // Called by the transfer loop; public only for it.
    struct Outcome {
        bool failed = false;
        QString errorText;
        int statusCode = 0;
        QByteArray body;
        QList<Header> headers;
    };
    void deliverBlock(const QByteArray& block) const;
    // Records the result, wakes a synchronous caller and, when report is set, queues the
    // handler's call to the main thread; else lets go of the handlers.
    void complete(Outcome outcome, bool report = true);

private:
    explicit HttpRequest(const QString& url);
    void refuseByRegion();
    // Calls the handler of the outcome, once; the request keeps no handler afterwards.
    void report();
    void dropHandlers();

    QString m_url;
    QString m_method = QStringLiteral("GET");
    QByteArray m_postBody;
    QList<Header> m_requestHeaders;
    int m_timeOutSeconds = kDefaultTimeOutSeconds;
    int m_wholeExchangeSeconds = 0;
    qint64 m_maxResponseBytes = kDefaultMaxResponseBytes;
    bool m_isNeedCheckIP = true;
    bool m_carriesPicture = false;
    bool m_pictureOnScreen = true;
    bool m_callerWaits = false;
    bool m_inflatesGzip = false;
    bool m_runsOnCallingThread = false;
    std::atomic<bool> m_cancelled{false};
    Handler m_onFinished;
    Handler m_onFailed;
    std::function<void(const QByteArray&)> m_tap;

    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_isFinished = false;
    bool m_failed = false;
    QString m_errorText;
    int m_statusCode = 0;
    QByteArray m_responseData;
    QList<Header> m_responseHeaders;
};
