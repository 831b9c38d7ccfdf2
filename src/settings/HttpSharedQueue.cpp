#include "settings/HttpSharedQueue.h"

#include "foundation/GzipInflater.h"
#include "foundation/HttpHeadReader.h"
#include "platform/Clock.h"
#include "settings/HttpRequest.h"
#include "settings/SettingsLog.h"
#include "settings/SharedConnections.h"
#include "settings/TransferHandle.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace {

// Longest wait of the loop while transfers run, so that a time-out on the platform clock is seen
// soon after the clock passes it.
constexpr int kPollMs = 20;

struct Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest::Outcome outcome;
    // Set when the reply is to be inflated as it arrives (HttpRequest::setInflatesGzip).
    std::unique_ptr<GzipInflater> inflater;
    bool overflow = false;
    bool lengthChecked = false;
    qint64 deadline = 0;
    // The end of the whole exchange, when the request sets one (0: none).
    qint64 end = 0;
    // When the transfer began, and the bytes of the reply (head and body) received since.
    qint64 start = 0;
    qint64 received = 0;
    // Whether the deadline is the least rate's rather than the inactivity time-out's.
    bool slow = false;
};

qint64 nowMs() { return platform::Clock::shared()->monotonicMs(); }

// The inactivity time-out counts from the last bytes, within the whole exchange's end. A reply
// whose bytes only trickle in never lets the inactivity time-out pass: once the time-out has
// passed since the start, the bytes received must keep up the least rate
// (HttpRequest::kLeastBytesPerSecond) on average, so a reply that drips ends as an idle one does.
void renewDeadline(Transfer& t, qint64 bytes = 0)
{
    const qint64 timeOutMs = t.request->timeOutSeconds() * 1000LL;
    t.received += bytes;
    const qint64 idleEnd = nowMs() + timeOutMs;
    const qint64 rateEnd = t.start + timeOutMs + t.received * 1000 / HttpRequest::kLeastBytesPerSecond;
    t.deadline = std::min(idleEnd, rateEnd);
    if (t.end > 0)
        t.deadline = std::min(t.deadline, t.end);
    t.slow = t.deadline == rateEnd && rateEnd < idleEnd;
}

// Requests handed over and not yet completed, across every instance of the queue.
std::atomic<int> pendingRequests{0};

// Set from the application's end (close) until open.
std::atomic<bool> closed{false};

// Requests for pictures held back at the gate, across every instance of the queue.
std::atomic<int> waitingPictures{0};

// Requests for pictures handed over, across every instance of the queue.
std::atomic<int> handedOverPictures{0};

// The order in which the pictures held back take a place: those on screen first (the user looks
// at them), then those whose caller waits. Such a caller asks for one picture at a time, so a
// chain of them (a carousel's pictures, one after the other) would otherwise queue each of its
// pictures behind all that a grid asked for at once.
int pictureRank(const HttpRequest& request)
{
    return (request.pictureOnScreen() ? 2 : 0) + (request.callerWaits() ? 1 : 0);
}

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void completeRequest(HttpRequest& request, HttpRequest::Outcome outcome, bool report = true)
{
    request.complete(std::move(outcome), report);
    --pendingRequests;
}

void refuseClosed(HttpRequest& request)
{
    qCInfo(lcSettings, "HTTP %s %s not sent: the client is closed", qPrintable(request.requestMethod()),
           qPrintable(loggableUrl(request.url())));
    ++pendingRequests;
    completeRequest(request, {true, QStringLiteral("client shut down"), 0, {}, {}}, false);
}

// The most bytes received of the reply. Those of a gzip reply may pass the bound by what the
// stream adds to the bytes it holds (its header and trailer, and a few bytes a block when it
// holds them stored), so that the inflated bytes, which the reader gets, are the ones the bound
// meets; and a stream that makes nothing of its bytes still ends.
qint64 receivedBound(const Transfer& t)
{
    const qint64 bound = t.request->maxResponseBytes();
    const bool stream = t.inflater && t.inflater->state() != GzipInflater::State::Failed;
    return stream ? bound + bound / 1024 + 64 : bound;
}

// Before the first byte of a body is kept: a reply that announces more than the request takes
// is refused unread (the failure's log line says "reply too large"), and one that fits gets its
// buffer at once, so the buffer never holds twice the body while it grows.
bool acceptsAnnouncedLength(Transfer& t)
{
    curl_off_t announced = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK || announced < 0)
        return true;
    if (qint64(announced) > receivedBound(t))
        return false;
    t.outcome.body.reserve(qsizetype(announced));
    return true;
}

// The reply's headers are all in when its first body byte comes: the bounds apply from there.
bool startBody(Transfer& t)
{
    t.lengthChecked = true;
    if (t.request->inflatesGzip() && HttpRequest::headerValue(t.outcome.headers, "Content-Encoding") == "gzip")
        t.inflater = std::make_unique<GzipInflater>(qsizetype(t.request->maxResponseBytes()));
    return acceptsAnnouncedLength(t);
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if ((!t->lengthChecked && !startBody(*t)) || t->outcome.body.size() + qint64(n) > receivedBound(*t)
        || (t->inflater && t->inflater->feed(QByteArrayView(data, qsizetype(n))) == GzipInflater::State::TooLarge)) {
        t->overflow = true;
        return 0; // aborts the transfer
    }
    const QByteArray block(data, qsizetype(n));
    t->outcome.body.append(block);
    renewDeadline(*t, qint64(n));
    t->request->deliverBlock(block);
    return n;
}

// The reply as the caller reads it: what its gzip stream made, or the bytes as received when
// they hold no whole stream. False when those bytes are more than the bound.
bool takeInflated(Transfer& t)
{
    if (!t.inflater)
        return true;
    const std::unique_ptr<GzipInflater> inflater = std::move(t.inflater);
    if (inflater->state() == GzipInflater::State::Ended) {
        t.outcome.body = inflater->takeOutput();
        return true;
    }
    qCInfo(lcSettings, "HTTP %s: the reply holds no whole gzip stream; its %lld bytes are kept as received",
           qPrintable(loggableUrl(t.request->url())), qlonglong(t.outcome.body.size()));
    return t.outcome.body.size() <= t.request->maxResponseBytes();
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const HttpHeadReader::Line line = HttpHeadReader::readLine(data, n);
    // A new status line starts the headers of the next reply (redirect, 100 Continue).
    if (line.kind == HttpHeadReader::Line::Status)
        t->outcome.headers.clear();
    else if (line.kind == HttpHeadReader::Line::Field)
        t->outcome.headers.append({line.name, line.value});
    renewDeadline(*t, qint64(n));
    return n;
}

CURL* makeEasy(Transfer& t, qint64 queuedMs)
{
    const HttpRequest& r = *t.request;
    CURL* easy = newTransferHandle();
    if (!easy)
        return nullptr;
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url().toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    if (r.requestMethod().compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        const QByteArray body = r.postBody();
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.constData());
        if (r.requestMethod().compare(QLatin1String("POST"), Qt::CaseInsensitive) != 0)
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.requestMethod().toUtf8().constData());
    }
    for (const auto& [name, value] : r.requestHeaders()) {
        if (name.compare("User-Agent", Qt::CaseInsensitive) != 0)
            t.headers = curl_slist_append(t.headers, (name + ": " + value).constData());
    }
    t.headers = curl_slist_append(t.headers, "User-Agent: " + r.effectiveUserAgent());
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    t.start = nowMs();
    if (r.wholeExchangeSeconds() > 0)
        t.end = (queuedMs > 0 ? queuedMs : t.start) + r.wholeExchangeSeconds() * 1000LL;
    renewDeadline(t);
    return easy;
}

} // namespace

struct HttpSharedQueue::Loop {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    // Whether the loop keeps count of the pictures' replies (the network thread's does): the
    // replies of the pictures fetched, sharing their bytes with whoever holds them; a reply
    // nobody else holds any more is let go.
    bool countsPictures = false;
    std::vector<QByteArray> picturesHeld;

    // The pictures being fetched and those whose replies someone still holds.
    int picturesOnHand()
    {
        auto& held = picturesHeld;
        held.erase(std::remove_if(held.begin(), held.end(), [](const QByteArray& bytes) { return bytes.isDetached(); }),
                   held.end());
        return int(held.size()) + int(std::count_if(active.begin(), active.end(), [](const auto& transfer) {
                   return transfer.second->request->carriesPicture();
               }));
    }

    // queuedMs: when the request was handed over, from which the end of its whole exchange
    // counts (0: now).
    void add(std::shared_ptr<HttpRequest> request, CURLSH* connections = nullptr, qint64 queuedMs = 0)
    {
        if (request->isCancelled()) {
            completeRequest(*request, {true, QStringLiteral("cancelled"), 0, {}, {}}, false);
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        CURL* easy = makeEasy(*t, queuedMs);
        if (!easy) {
            completeRequest(*t->request, {true, QStringLiteral("no transfer handle"), 0, {}, {}});
            return;
        }
        if (connections)
            curl_easy_setopt(easy, CURLOPT_SHARE, connections);
        active.emplace(easy, std::move(t));
        curl_multi_add_handle(multi, easy);
    }

    // Moves every transfer on, completes those that ended and fails those past their deadline.
    void advance()
    {
        dropCancelled();
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            Transfer* t = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
            if (code != CURLE_OK) {
                fail(easy,
                     t && t->overflow ? QStringLiteral("reply too large")
                                      : QString::fromUtf8(curl_easy_strerror(code)));
                continue;
            }
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (!takeInflated(*t)) {
                fail(easy, QStringLiteral("reply too large"));
                continue;
            }
            HttpRequest::Outcome outcome = std::move(t->outcome);
            outcome.statusCode = int(status);
            if (status >= 400)
                qCWarning(lcSettings, "HTTP %s %s answered status %ld", qPrintable(t->request->requestMethod()),
                          qPrintable(loggableUrl(t->request->url())), status);
            finish(easy, std::move(outcome));
        }

        const qint64 now = nowMs();
        for (auto it = active.begin(); it != active.end();) {
            CURL* easy = it->first;
            const Transfer& t = *it->second;
            const bool expired = t.deadline <= now;
            if (expired && t.slow)
                qCInfo(lcSettings, "HTTP %s: %lld bytes in %lld ms, slower than %lld bytes a second",
                       qPrintable(loggableUrl(t.request->url())), qlonglong(t.received), qlonglong(now - t.start),
                       qlonglong(HttpRequest::kLeastBytesPerSecond));
            ++it;
            if (expired)
                fail(easy, QStringLiteral("timed out"));
        }
    }

    // A cancelled transfer reads no further: its connection closes before the next bytes come.
    void dropCancelled()
    {
        for (auto it = active.begin(); it != active.end();) {
            CURL* easy = it->first;
            const HttpRequest& request = *it->second->request;
            ++it;
            if (request.isCancelled()) {
                qCInfo(lcSettings, "HTTP %s cancelled", qPrintable(loggableUrl(request.url())));
                fail(easy, QStringLiteral("cancelled"), false);
            }
        }
    }

    void wait(int idleMs) { curl_multi_poll(multi, nullptr, 0, active.empty() ? idleMs : kPollMs, nullptr); }

    void finish(CURL* easy, HttpRequest::Outcome outcome, bool report = true)
    {
        auto node = active.extract(easy);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (node.empty())
            return;
        std::unique_ptr<Transfer> t = std::move(node.mapped());
        curl_slist_free_all(t->headers);
        if (countsPictures && t->request->carriesPicture() && !outcome.body.isEmpty())
            picturesHeld.push_back(outcome.body);
        completeRequest(*t->request, std::move(outcome), report);
    }

    void fail(CURL* easy, const QString& why, bool report = true)
    {
        if (report) {
            auto it = active.find(easy);
            if (it != active.end())
                qCWarning(lcSettings, "HTTP %s %s failed: %s", qPrintable(it->second->request->requestMethod()),
                          qPrintable(loggableUrl(it->second->request->url())), qPrintable(why));
        }
        HttpRequest::Outcome outcome;
        outcome.failed = true;
        outcome.errorText = why;
        finish(easy, std::move(outcome), report);
    }

    void failAll(const QString& why)
    {
        while (!active.empty())
            fail(active.begin()->first, why, false);
    }
};

HttpSharedQueue::HttpSharedQueue()
    : m_loop(std::make_unique<Loop>())
{
    initCurl();
    m_loop->multi = curl_multi_init();
    m_loop->countsPictures = true;
    m_thread = std::thread([this] { run(); });
}

HttpSharedQueue::~HttpSharedQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    curl_multi_wakeup(m_loop->multi);
    m_thread.join();
    curl_multi_cleanup(m_loop->multi);
}

using SharedQueueInstance = platform::SharedInstance<HttpSharedQueue, HttpSharedQueue>;

void HttpSharedQueue::enqueue(std::shared_ptr<HttpRequest> request)
{
    // A closed client starts no network thread.
    if (closed) {
        refuseClosed(*request);
        return;
    }
    // Held for the call: a shutdown meanwhile stops the thread only once the request is queued.
    SharedQueueInstance::get()->add(std::move(request));
}

// Waits for a caller still handing a request over, so the thread has ended and every request
// has let go of its handlers when this returns.
void HttpSharedQueue::shutdown()
{
    SharedQueueInstance::destroy();
    // The callers' kept connections close too.
    SharedConnections::drop();
}

void HttpSharedQueue::close()
{
    closed = true;
    shutdown();
}

void HttpSharedQueue::open() { closed = false; }

void HttpSharedQueue::perform(std::shared_ptr<HttpRequest> request)
{
    if (closed) {
        refuseClosed(*request);
        return;
    }
    initCurl();
    // The loop of a thread that carries out its own requests. Its transfers keep their
    // connections in the shared cache, so that the next request, on whatever thread, finds them.
    struct CallerLoop {
        Loop loop;
        CallerLoop() { loop.multi = curl_multi_init(); }
        ~CallerLoop() { curl_multi_cleanup(loop.multi); }
    };
    thread_local CallerLoop caller;
    Loop& loop = caller.loop;
    if (!loop.multi) {
        ++pendingRequests;
        completeRequest(*request, {true, QStringLiteral("no transfer handle"), 0, {}, {}});
        return;
    }
    ++pendingRequests;
    const std::shared_ptr<SharedConnections> connections = SharedConnections::current();
    loop.add(std::move(request), connections->handle());
    // The client's close is seen within one slice of the wait.
    while (!loop.active.empty()) {
        if (closed) {
            loop.failAll(QStringLiteral("client shut down"));
            return;
        }
        loop.advance();
        if (!loop.active.empty())
            loop.wait(kPollMs);
    }
}

bool HttpSharedQueue::idle() { return pendingRequests.load() == 0; }

int HttpSharedQueue::picturesWaiting() { return waitingPictures.load(); }

int HttpSharedQueue::picturesHandedOver() { return handedOverPictures.load(); }

void HttpSharedQueue::add(std::shared_ptr<HttpRequest> request)
{
    {
        std::lock_guard lock(m_mutex);
        // Checked again under the lock: a request that slipped past a close() fails at once.
        if (!closed) {
            ++pendingRequests;
            handedOverPictures += request->carriesPicture() ? 1 : 0;
            m_incoming.push_back(std::move(request));
        }
    }
    if (request) {
        refuseClosed(*request);
        return;
    }
    curl_multi_wakeup(m_loop->multi);
}

void HttpSharedQueue::run()
{
    Loop& loop = *m_loop;
    for (;;) {
        std::deque<std::shared_ptr<HttpRequest>> incoming;
        bool stop;
        {
            std::lock_guard lock(m_mutex);
            incoming.swap(m_incoming);
            stop = m_stop;
        }
        if (stop) {
            for (auto& request : incoming)
                completeRequest(*request, {true, QStringLiteral("client shut down"), 0, {}, {}}, false);
            for (auto& held : m_heldBack) {
                waitingPictures -= held.request->carriesPicture() ? 1 : 0;
                completeRequest(*held.request, {true, QStringLiteral("client shut down"), 0, {}, {}}, false);
            }
            m_heldBack.clear();
            loop.failAll(QStringLiteral("client shut down"));
            return;
        }
        const qint64 now = nowMs();
        for (auto& request : incoming) {
            waitingPictures += request->carriesPicture() ? 1 : 0;
            m_heldBack.push_back({std::move(request), now});
        }
        startWaiting();
        loop.advance();
        startWaiting();
        // A picture held back starts once a reply is let go, which no transfer tells.
        loop.wait(m_heldBack.empty() ? 60000 : kPollMs);
    }
}

void HttpSharedQueue::startWaiting()
{
    // A request cancelled while it waits ends at once; one that has waited its time-out since it
    // was queued or since the gate last moved, whichever is later, fails, as does one past the
    // end of its whole exchange, which counts from its queueing.
    const qint64 now = nowMs();
    // Called before the request moves on.
    const auto leave = [this](std::deque<HeldBack>::iterator it) {
        waitingPictures -= it->request->carriesPicture() ? 1 : 0;
        return m_heldBack.erase(it);
    };
    for (auto it = m_heldBack.begin(); it != m_heldBack.end();) {
        HttpRequest& request = *it->request;
        qint64 deadline = std::max(it->queuedMs, m_gateMovedMs) + request.timeOutSeconds() * 1000LL;
        if (request.wholeExchangeSeconds() > 0)
            deadline = std::min(deadline, it->queuedMs + request.wholeExchangeSeconds() * 1000LL);
        if (request.isCancelled()) {
            std::shared_ptr<HttpRequest> cancelled = it->request;
            it = leave(it);
            m_loop->add(std::move(cancelled));
        } else if (deadline <= now) {
            qCWarning(lcSettings, "HTTP %s %s failed: timed out waiting for a place among the transfers",
                      qPrintable(request.requestMethod()), qPrintable(loggableUrl(request.url())));
            std::shared_ptr<HttpRequest> late = it->request;
            it = leave(it);
            completeRequest(*late, {true, QStringLiteral("timed out"), 0, {}, {}});
        } else {
            ++it;
        }
    }
    int pictures = m_loop->picturesOnHand();
    while (int(m_loop->active.size()) < kMaxTransfers) {
        const auto next = nextToStart(pictures < kMaxPicturesHeld);
        if (next == m_heldBack.end())
            return;
        pictures += next->request->carriesPicture() ? 1 : 0;
        const HeldBack starting = *next;
        leave(next);
        m_loop->add(starting.request, nullptr, starting.queuedMs);
        m_gateMovedMs = now;
    }
}

std::deque<HttpSharedQueue::HeldBack>::iterator HttpSharedQueue::nextToStart(bool pictureRoom)
{
    // Up to the first request that is no picture, in the order asked; before it, when a picture
    // may start, the first asked for among the pictures of the highest rank.
    auto picture = m_heldBack.end();
    for (auto it = m_heldBack.begin(); it != m_heldBack.end(); ++it) {
        if (!it->request->carriesPicture())
            return picture != m_heldBack.end() ? picture : it;
        if (pictureRoom && (picture == m_heldBack.end() || pictureRank(*it->request) > pictureRank(*picture->request)))
            picture = it;
    }
    return picture;
}
