/*
 * Takes in whatever a client reports, keeps the latest reports in a bounded queue and gives them
 * back as copies or as JSON. An action upload is also decoded on arrival: its frame is checked,
 * inflated and converted to UTF-8, and a failure at any of these steps leaves the text empty while
 * the raw body is still kept. The queue is shared between threads under one lock, which accept,
 * reports and clear take; the other readers go through reports.
 */
#include "ReportSink.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

// The four-byte length at offset 19 is the header's last field, so the payload starts right after
// it.
constexpr std::size_t kFrameHeader = 23;
// 4 MiB, the bound on inflated text, so that a small upload cannot grow without limit in memory.
constexpr std::size_t kMaxText = std::size_t(4) << 20;

// Reads from the highest byte down, so 10 01 00 00 in hex gives 0x110, which is 272. The cast
// keeps bytes from 0x80 up from being sign-extended. The caller makes sure that four bytes exist
// at the offset.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(k)]);
    return value;
}

std::string inflateAll(const std::string& data)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    // Runs until the stream ends, fails or reaches the limit. Input that is cut short ends it too:
    // once inflate can make no progress it returns Z_BUF_ERROR.
    while (rc == Z_OK && out.size() < kMaxText) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof(buffer);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof(buffer) - zs.avail_out);
    }
    inflateEnd(&zs);
    // All or nothing: a stream that is damaged, cut short or stopped by the limit gives an empty
    // string, not the part inflated so far.
    return rc == Z_STREAM_END ? out : std::string();
}

std::string gb18030ToUtf8(const std::string& text)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Twice the input is enough: a two-byte character takes at most three bytes in UTF-8, a
    // four-byte one at most four. Two input bytes get a buffer of 20, and the resize below cuts
    // off what was not used.
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // An invalid or incomplete sequence drops the whole text.
    if (rc == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // Six characters and the closing null fit in here.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

const std::vector<std::string>& ReportSink::paths()
{
    static const std::vector<std::string> all = {
        "/mv.php", "/contentplay.php", "/contentclick.php", "/performance.php", "/tno.php",
        "/mobilestat/usercount.aspx", "/MobileStat/ActiveBehaviorStat.aspx", "/Mobile/MobileStat.aspx",
        "/ReceiveData/RtStat.aspx", "/phone_bug_post.php", "/lifecycle/servertime.aspx", "/lifecycle/",
        "/app/i/dataflow.php", "/useraction/", "/log/download/", "/log/play/", "/log/mv/",
    };
    return all;
}

// Each key gets a path of its own, such as "/statistic/key/crash" for "crash", so a kept report
// shows which key the client used.
const std::vector<std::pair<std::string, std::string>>& ReportSink::configuredPaths()
{
    static const std::vector<std::pair<std::string, std::string>> keys = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const char* key : {"install", "use", "active", "login", "playtoday", "playago", "imgdown", "vlr",
                                "download", "search", "udid", "tno", "crash", "crash2", "mxm"})
            out.emplace_back(key, std::string("/statistic/key/") + key);
        return out;
    }();
    return keys;
}

const std::vector<std::pair<std::string, std::string>>& ReportSink::configuredValues()
{
    static const std::vector<std::pair<std::string, std::string>> values = {
        {"useractionsample2", "100"},     {"useractionsample", "100"}, {"realtimeplaysamplev2", "100"},
        {"realtimeothersamplev2", "100"}, {"realtimemv", "100"},
    };
    return values;
}

std::string ReportSink::actionText(const std::string& body)
{
    if (body.size() < kFrameHeader)
        return {};
    const std::size_t length = le32(body, 19);
    // The length must match exactly: a body of 123 bytes has to state 100. This also turns away
    // bodies that are not such a frame.
    if (length != body.size() - kFrameHeader)
        return {};
    return gb18030ToUtf8(inflateAll(body.substr(kFrameHeader)));
}

std::string ReportSink::accept(const std::string& method, const std::string& path, const std::string& query,
                               const std::string& body)
{
    Report report{method, path, query, body, {}};
    // Decoded before the lock is taken, so a large upload does not hold up other reports.
    if (path == "/app/i/dataflow.php")
        report.text = actionText(body);
    {
        std::lock_guard lock(m_lock);
        m_reports.push_back(std::move(report));
        // Drops from the front, so report 201 pushes out the oldest.
        while (m_reports.size() > kKept)
            m_reports.pop_front();
    }
    return path == "/lifecycle/servertime.aspx" ? kServerTime : "ok";
}

// Copies under the lock, so callers can go through the result while new reports arrive.
std::vector<ReportSink::Report> ReportSink::reports() const
{
    std::lock_guard lock(m_lock);
    return {m_reports.begin(), m_reports.end()};
}

std::vector<ReportSink::Report> ReportSink::reportsTo(const std::string& path) const
{
    std::vector<Report> out;
    // Takes no lock here, since reports() locks the same non-recursive mutex.
    for (const Report& report : reports()) {
        if (report.path == path)
            out.push_back(report);
    }
    return out;
}

std::string ReportSink::listJson() const
{
    std::string json = "[";
    bool first = true;
    for (const Report& report : reports()) {
        json += first ? "\n" : ",\n";
        first = false;
        // A decoded upload is listed with an empty body, as its raw bytes are compressed data;
        // other reports show their body.
        json += "{\"method\":" + jsonText(report.method) + ",\"path\":" + jsonText(report.path)
            + ",\"query\":" + jsonText(report.query) + ",\"body\":"
            + jsonText(report.text.empty() ? report.body : std::string()) + ",\"text\":" + jsonText(report.text) + "}";
    }
    return json + "\n]\n";
}

void ReportSink::clear()
{
    std::lock_guard lock(m_lock);
    m_reports.clear();
}
