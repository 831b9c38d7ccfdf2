/*
 * Builds the status line and header lines of an outgoing response. ApplyExtraHeaders sorts a
 * route's name and value pairs into fields or extra lines, and BuildHeaders then writes them
 * through the helpers shared with requests. The pairs must be applied before the first build,
 * which fixes the header lines.
 */
#include "p2p/communicate/http/TResponseHeader.h"

#include "p2p/common/StringUtil.h"
#include "p2p/communicate/http/TRequestHeader.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>

namespace communicate::detail {

bool TResponseHeader::BuildHeaders(CHttpBuffer* buffer)
{
    if (!buffer)
        return false;
    assert(version == HPV_1_0 || version == HPV_1_1);
    // Lines already present are written as they stand; later changes to the fields reach only the
    // status line, which is formatted on each call.
    if (headers.empty()) {
        AddHeaderLine(headers, "Content-Length: ", contentLength);
        AddHeaderLine(headers, "Content-Type: ", contentType);
        AddHeaderLine(headers, "Connection: ", connection);
        if (expires > 0)
            AddHeaderLine(headers, "Expires: ", DateTimeGMTToHttpStr(expires));
        for (const std::string& line : extraHeaders)
            AddHeaderLine(headers, "", line);
    }
    buffer->EnsureBuffer(headers.size() * 20 + responseText.size() + 10);
    std::string status = common::Format("%s %d %s", ProtocolVersionString[version], responseCode, responseText.c_str());
    // Cut before the line end is added, so the end survives and the status line takes at most 511
    // bytes.
    if (status.size() > 509)
        status.resize(509);
    status += CR_LF;
    buffer->Add(status.data(), status.size());
    WriteHeaderLines(*buffer, headers);
    return true;
}

void TResponseHeader::ApplyExtraHeaders(const HeaderList& pairs)
{
    for (const auto& [name, value] : pairs) {
        const std::string low = common::ToLower(name);
        int n = 0;
        // This pair and "response-text" change the status line and are not sent as header lines.
        if (low == "response-code") {
            if (std::sscanf(value.c_str(), "%d", &n) == 1)
                responseCode = n;
        } else if (low == "response-text") {
            responseText = value;
        } else if (low == "expires") {
            int64_t t = 0;
            if (std::sscanf(value.c_str(), "%" SCNd64, &t) == 1)
                expires = t;
        } else if (low == "content-length") {
            if (std::sscanf(value.c_str(), "%d", &n) == 1)
                contentLength = n;
        } else if (low == "connection") {
            connection = value;
        } else {
            extraHeaders.push_back(name + ": " + value);
        }
    }
}

} // namespace communicate::detail
