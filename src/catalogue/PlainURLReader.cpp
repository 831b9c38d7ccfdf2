#include "catalogue/PlainURLReader.h"

#include <curl/curl.h>

#include <mutex>

namespace {

constexpr long kTimeoutSeconds = 60;

struct Sink {
    QByteArray body;
    qsizetype maxBytes = 0;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + qsizetype(bytes) > sink->maxBytes) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

} // namespace

QByteArray PlainURLReader::read(const QString& url, qsizetype maxBytes)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    if (!curl)
        return {};
    Sink sink;
    sink.maxBytes = maxBytes;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK || sink.overflow)
        return {};
    // An empty body is a read that gave nothing.
    return sink.body.isEmpty() ? QByteArray() : sink.body;
}
