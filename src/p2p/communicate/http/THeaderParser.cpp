/*
 * Parses the header of a request or response as its bytes arrive. ResolveHeader consumes whole
 * lines: the first goes to ResolveHttpVerb, later ones are collected in headerLines, and the blank
 * line triggers ReadFields, which fills the typed fields and ends with CheckHostLines. Progress is
 * kept in parsedSize, so the buffer must still start with the same message on every call until
 * headOK is set.
 */
#include "p2p/communicate/http/THeaderParser.h"

#include "p2p/common/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace communicate::detail {

namespace {

// Compares prefixes, so a whole status line can be passed as well as a bare version. The empty
// third entry matches every text, which makes unknown versions HPV_OTHER.
int versionOf(const std::string& text)
{
    for (int i = 0; i < 3; ++i)
        if (text.compare(0, std::strlen(ProtocolVersionString[i]), ProtocolVersionString[i]) == 0)
            return i;
    return HPV_OTHER;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

bool THeaderParser::ResolveHttpVerb(const char* data, int length)
{
    if (length < 4)
        return false;
    const std::string line(data, static_cast<size_t>(length));
    if (startsWith(line, "GET "))
        httpVerb = HV_GET;
    else if (startsWith(line, "POST "))
        httpVerb = HV_POST;
    else if (startsWith(line, "HTTP"))
        httpVerb = HV_RESPONSE;
    else
        return false;

    const size_t first = line.find(' ');
    if (first == std::string::npos)
        return false;
    // Both spaces are required: "HTTP/1.1 200 " passes with an empty response text, while the same
    // line without its last space is refused.
    const size_t second = line.find(' ', first + 1);
    if (second == std::string::npos)
        return false;
    if (httpVerb == HV_RESPONSE) {
        version = versionOf(line);
        int code = 0;
        if (std::sscanf(line.substr(first + 1, second - first - 1).c_str(), "%d", &code) != 1)
            return false;
        responseCode = code;
        responseText = line.substr(second + 1);
        return true;
    }
    url = line.substr(first + 1, second - first - 1);
    version = versionOf(line.substr(second + 1));
    return true;
}

int THeaderParser::ResolveHeader(const CHttpBuffer& buffer)
{
    if (headOK)
        return 0;
    const char* data = buffer.GetBuffer();
    const int length = static_cast<int>(buffer.GetLength());
    while (parsedSize < length) {
        int content = 0, lineSize = 0;
        // An unfinished line leaves parsedSize at its start, so the next call reads it again in
        // full. The limit is checked here too, or a line that never ends could grow the buffer
        // without bound.
        if (!ReadLine(data + parsedSize, length - parsedSize, content, lineSize))
            return length > kMaxHeaderSize ? -1 : 1;
        const char* line = data + parsedSize;
        parsedSize += lineSize;
        if (parsedSize > kMaxHeaderSize)
            return -1;
        if (content == 0) {
            headOK = true;
            // The package is the header alone until ReadFields adds a content length.
            headerSize = packageSize = parsedSize;
            ReadFields();
            return 0;
        }
        // The verb doubles as the mark that the first line has been read.
        if (httpVerb == HV_NULL) {
            if (!ResolveHttpVerb(line, content))
                return -1;
        } else {
            headerLines.emplace_back(line, static_cast<size_t>(content));
        }
    }
    return 1;
}

void THeaderParser::ReadFields()
{
    // The map's keys are in lower case, so the names passed to find must be too.
    const auto map = ParseLowHeaderMap(headerLines);
    auto find = [&](const char* name) -> const std::string* {
        auto it = map.find(name);
        return it == map.end() ? nullptr : &it->second;
    };
    if (const std::string* v = find("connection")) {
        connectionGiven = true;
        if (strcasecmp(v->c_str(), "Keep-Alive") == 0)
            connection = HC_KEEP_ALIVE;
        else if (strcasecmp(v->c_str(), "persistent") == 0)
            connection = HC_PERSISTENT;
        else
            connection = HC_CLOSE;
    }
    if (const std::string* v = find("content-type"))
        contentType = *v;
    if (const std::string* v = find("content-length")) {
        int n = 0;
        // A negative length is no body size: it is left unknown.
        if (std::sscanf(v->c_str(), "%d", &n) == 1 && n >= 0) {
            contentLength = n;
            // The sum is capped at the largest int instead of overflowing: with a header of 100
            // bytes, a length above 2147483547 gives 2147483647.
            packageSize = n > 0x7FFFFFFF - headerSize ? 0x7FFFFFFF : headerSize + n;
        }
    }
    if (const std::string* v = find("content-range")) {
        int a = 0, b = 0, total = 0;
        // "bytes 0-99/500" gives 500; a total written as "*" does not match and leaves -1.
        if (std::sscanf(v->c_str(), "bytes %d-%d/%d", &a, &b, &total) == 3)
            rangeTotal = total;
    }
    if (const std::string* v = find("location"))
        location = *v;
    if (const std::string* v = find("transfer-encoding"))
        chunked = v->find("chunked") != std::string::npos;
    if (const std::string* v = find("host"))
        host = *v;
    // A GET without a length has no body; for other messages -1 remains, meaning unknown.
    if (httpVerb == HV_GET && contentLength == -1)
        contentLength = 0;
    CheckHostLines();
}

// Counts over the raw lines, because the map has already merged repeated names. It must run after
// the host field is filled, which it reads to detect an empty value.
void THeaderParser::CheckHostLines()
{
    if (httpVerb != HV_GET && httpVerb != HV_POST)
        return;
    int named = 0;
    bool misnamed = false;
    for (const std::string& line : headerLines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        if (strcasecmp(name.c_str(), "host") == 0)
            ++named;
        else if (strcasecmp(TrimString(name).c_str(), "host") == 0)
            misnamed = true;
    }
    // An empty Host line names no host at all; only its absence is allowed, and in HTTP/1.0 alone.
    badHost = misnamed || named > 1 || (named == 0 && version != HPV_1_0) || (named == 1 && host.empty());
}

} // namespace communicate::detail
