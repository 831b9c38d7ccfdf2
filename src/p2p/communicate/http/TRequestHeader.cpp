/*
 * Builds the first line and header lines of an outgoing request. Callers set the fields, directly
 * or through ApplyExtraHeaders, and then call BuildHeaders, which turns them into text lines and
 * appends everything to the buffer. The AddHeaderLine and WriteHeaderLines helpers are also used
 * for responses.
 */
#include "p2p/communicate/http/TRequestHeader.h"

#include "p2p/common/StringUtil.h"

#include <cassert>
#include <cstdio>

namespace communicate::detail {

namespace {
constexpr size_t kMaxLine = 2047;
}

void AddHeaderLine(std::vector<std::string>& lines, const char* prefix, const std::string& value)
{
    if (value.empty())
        return;
    std::string line = std::string(prefix) + value;
    // The limit covers prefix and value together; the line end is added later and is not cut.
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
    lines.push_back(std::move(line));
}

void AddHeaderLine(std::vector<std::string>& lines, const char* prefix, int value)
{
    // Zero is written, so an empty body still gets "Content-Length: 0"; only negative values are
    // left out.
    if (value >= 0)
        lines.push_back(common::Format("%s%d", prefix, value));
}

void WriteHeaderLines(CHttpBuffer& buffer, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        buffer.Add(line.data(), line.size());
        buffer.Add(CR_LF, 2);
    }
    // With no lines at all this still ends the header, right after the first line.
    buffer.Add(CR_LF, 2);
}

bool TRequestHeader::BuildHeaders(CHttpBuffer& buffer)
{
    // The lines are made anew from the fields, so building twice does not repeat them in the list.
    headers.clear();
    AddHeaderLine(headers, "Connection: ", connection);
    AddHeaderLine(headers, "Proxy-Connection: ", proxyConnection);
    AddHeaderLine(headers, "Content-Type: ", contentType);
    AddHeaderLine(headers, "Content-Length: ", contentLength);
    AddHeaderLine(headers, "Host: ", host);
    AddHeaderLine(headers, "ServerAddr: ", serverAddress);
    AddHeaderLine(headers, "Proxy-Authorization: ", proxyAuthorization);
    AddHeaderLine(headers, "User-Agent: ", userAgent);
    for (const std::string& line : extraHeaders)
        AddHeaderLine(headers, "", line);

    const char* verb = httpVerb == HV_GET ? "GET " : httpVerb == HV_POST ? "POST " : "CONNECT ";
    assert(httpVerb == HV_GET || httpVerb == HV_POST || httpVerb == HV_CONNECT);
    assert(version == HPV_1_0 || version == HPV_1_1);
    // An estimate, not the exact size: three lines and a url of 30 bytes ask for 100.
    buffer.EnsureBuffer(headers.size() * 20 + url.size() + 10);
    const std::string first = std::string(verb) + url + " " + ProtocolVersionString[version] + CR_LF;
    buffer.Add(first.data(), first.size());
    WriteHeaderLines(buffer, headers);
    return true;
}

// Must come before BuildHeaders to have an effect. A name with its own field replaces that field,
// so its line is not sent twice; other pairs are appended, and a second call adds to them.
void TRequestHeader::ApplyExtraHeaders(const HeaderList& pairs)
{
    for (const auto& [name, value] : pairs) {
        const std::string low = common::ToLower(name);
        if (low == "content-type")
            contentType = value;
        else if (low == "host")
            host = value;
        else if (low == "connection")
            connection = value;
        else if (low == "proxy-connection")
            proxyConnection = value;
        else if (low == "content-length") {
            int n = 0;
            // Text that is not a number keeps the length set before.
            if (std::sscanf(value.c_str(), "%d", &n) == 1)
                contentLength = n;
        } else if (low == "proxy-authorization")
            proxyAuthorization = value;
        else if (low == "user-agent")
            userAgent = value;
        else
            extraHeaders.push_back(name + ": " + value);
    }
}

} // namespace communicate::detail
