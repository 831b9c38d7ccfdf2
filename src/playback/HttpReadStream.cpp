/*
 * Runs one HTTP GET through a libcurl multi handle, on the thread that calls it. open() sets the
 * transfer up; each runFor() then waits for the network and lets curl call onHeader() and
 * onBody(), which record the reply and pass its bytes to the client. finish() turns the outcome
 * into one closing event, with m_done keeping it from being sent twice. close() frees the handles,
 * and the destructor calls it too.
 */
#include "playback/HttpReadStream.h"

#include "foundation/HttpHeadReader.h"
#include "playback/PlaybackLog.h"
#include "settings/SettingsLog.h"
#include "settings/SharedConnections.h"
#include "settings/TransferHandle.h"

#include <curl/curl.h>

#include <QElapsedTimer>

#include <atomic>
#include <mutex>

namespace {

bool isSuccess(int status) { return status >= 200 && status < 300; }

std::atomic<int> g_stallMs{HttpReadStream::kDefaultStallMs};

// Counts from the first call, so only the difference between two readings means anything.
qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

HttpReadStream::HttpReadStream(const QString& url, QList<Header> headers)
    : m_url(url)
    , m_requestHeaders(std::move(headers))
{
    initLibrary();
}

void HttpReadStream::initLibrary()
{
    // Streams made on several threads at once wait here until the single initialisation is over.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpReadStream::~HttpReadStream() { close(); }

// Zero or a negative value brings the default back. Streams already running follow the change,
// since stalled() reads the value at each check.
void HttpReadStream::setStallTimeout(int ms) { g_stallMs = ms > 0 ? ms : kDefaultStallMs; }

bool HttpReadStream::stalled() const { return steadyMs() - m_lastActivityMs > g_stallMs; }

// Takes effect only before open(), which copies the flag into the transfer.
bool HttpReadStream::setShouldAutoredirect(bool on)
{
    m_redirect = on;
    return true;
}

bool HttpReadStream::open()
{
    CURL* easy = newTransferHandle();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        qCWarning(lcPlayback, "stream %s: no transfer handle", qPrintable(loggableUrl(m_url)));
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        return false;
    }
    m_easy = easy;
    m_multi = multi;
    const QByteArray url = m_url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_redirect ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // The next song's request goes over the connection this one leaves.
    const std::shared_ptr<SharedConnections> connections = SharedConnections::current();
    if (connections->handle())
        curl_easy_setopt(easy, CURLOPT_SHARE, connections->handle());
    // Held until close(), so the share handle outlives the transfer that was given it.
    m_connections = connections;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpReadStream::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpReadStream::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_slist* list = nullptr;
    // curl copies each string, so the temporaries may go, but not the list itself: m_headerList
    // keeps it until the transfer is cleaned up.
    for (const Header& h : m_requestHeaders)
        list = curl_slist_append(list, (h.first + ": " + h.second).constData());
    m_headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // The wait for an answer counts from here; left at 0, the stream could look stalled in its
    // first slice.
    m_lastActivityMs = steadyMs();
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
}

size_t HttpReadStream::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* s = static_cast<HttpReadStream*>(self);
    s->m_lastActivityMs = steadyMs();
    const HttpHeadReader::Line line = HttpHeadReader::readLine(data, size * count);
    if (line.kind == HttpHeadReader::Line::Status) {
        // A new response (after a redirect or an interim answer) replaces the fields.
        s->m_headers.clear();
        s->m_status = line.status;
    } else if (line.kind == HttpHeadReader::Line::Field) {
        s->m_headers.insert(line.name, line.value);
    }
    return size * count;
}

// A return value other than the size received makes curl end the transfer with a write error. For
// a 404, onHeader() has stored the status, the first body bytes get 0 back, and finish() reports
// ErrorOccurred.
size_t HttpReadStream::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* s = static_cast<HttpReadStream*>(self);
    s->m_lastActivityMs = steadyMs();
    const size_t n = size * count;
    // An error answer's body is no song: the transfer ends at its first byte, instead of taking
    // the rest, of whatever length the service claims, before the stream is told it failed.
    if (!isSuccess(s->m_status))
        return 0;
    if (s->m_client && n > 0)
        s->m_client(s, HasBytesAvailable, data, int(n));
    return n;
}

// True means only that the stream is open: a failed transfer returns true as well, and the client
// learns of it by the event.
bool HttpReadStream::runFor(int ms)
{
    if (!m_multi)
        return false;
    if (m_done) {
        // Nothing more will come; the stream stays scheduled until it is closed.
        curl_multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, ms, nullptr);
        return true;
    }
    CURLM* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_poll(multi, nullptr, 0, ms, nullptr);
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && !m_done)
            finish(msg->data.result);
    }
    // Checked after the transfer was moved on, so bytes that arrived in this slice have already
    // renewed the activity time.
    if (!m_done && stalled())
        finish(CURLE_OPERATION_TIMEDOUT);
    return true;
}

void HttpReadStream::finish(int curlCode)
{
    m_done = true;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    if (!m_client)
        return;
    // An error answer's transfer is ended by this side (its body is not taken): its status is
    // what went wrong.
    if (m_status != 0 && !isSuccess(m_status))
        qCWarning(lcPlayback, "stream %s answered status %d", qPrintable(loggableUrl(m_url)), m_status);
    else if (curlCode != CURLE_OK)
        qCWarning(lcPlayback, "stream %s failed: %s", qPrintable(loggableUrl(m_url)),
                  curl_easy_strerror(CURLcode(curlCode)));
    // Both must hold: a 302 that is not followed ends with CURLE_OK and is still an error, as is a
    // 200 whose body breaks off.
    if (curlCode == CURLE_OK && isSuccess(m_status))
        m_client(this, EndEncountered, nullptr, 0);
    else
        m_client(this, ErrorOccurred, nullptr, 0);
}

// The transfer leaves the multi handle before either is cleaned up, and the header list goes after
// the transfer that points to it. The pointers are then null, so a second call does nothing and
// runFor() returns false.
void HttpReadStream::close()
{
    if (m_multi && m_easy)
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_easy));
    curl_easy_cleanup(static_cast<CURL*>(m_easy));
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    m_easy = m_multi = m_headerList = nullptr;
    m_connections.reset(); // after the transfer that used it
}
