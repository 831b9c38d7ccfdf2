#pragma once

#include "p2p/communicate/http/CHttpBuffer.h"
#include "p2p/communicate/http/HttpDefs.h"
#include "p2p/communicate/service/HttpResponseOperator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace communicate::detail {

// The header of a response of the local server. contentLength -1 leaves the line out (the body
// is then chunked); expires 0 or less leaves the Expires line out.
struct TResponseHeader {
    std::vector<std::string> headers;
    std::vector<std::string> extraHeaders;
    int version = HPV_1_1;
    int responseCode = 200;
    std::string responseText;
    int contentLength = -1;
    std::string contentType;
    std::string connection;
    int64_t expires = 0;

    bool BuildHeaders(CHttpBuffer* buffer);
    void ApplyExtraHeaders(const HeaderList& pairs);
};

} // namespace communicate::detail
