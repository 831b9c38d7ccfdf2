#pragma once

#include "p2p/communicate/http/CHttpBuffer.h"
#include "p2p/communicate/http/HttpDefs.h"
#include "p2p/communicate/service/HttpResponseOperator.h"

#include <string>
#include <vector>

namespace communicate::detail {

// The header of an outgoing request; empty texts and a length of -1 leave their line out.
struct TRequestHeader {
    std::vector<std::string> headers;
    std::vector<std::string> extraHeaders;
    std::string url;
    KHttpVerb httpVerb = HV_GET;
    int version = HPV_1_1;
    std::string connection;
    std::string proxyConnection;
    std::string contentType;
    int contentLength = -1;
    std::string host;
    std::string serverAddress;
    std::string proxyAuthorization;
    std::string userAgent;

    bool BuildHeaders(CHttpBuffer& buffer);
    void ApplyExtraHeaders(const HeaderList& pairs);
};

// Appends "prefix value" (or the number) to lines, cut after 2,047 bytes.
void AddHeaderLine(std::vector<std::string>& lines, const char* prefix, const std::string& value);
void AddHeaderLine(std::vector<std::string>& lines, const char* prefix, int value);
// Writes the lines and the closing blank line after a first line that is already written.
void WriteHeaderLines(CHttpBuffer& buffer, const std::vector<std::string>& lines);

} // namespace communicate::detail
