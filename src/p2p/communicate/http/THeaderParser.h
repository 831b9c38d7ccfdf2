#pragma once

#include "p2p/communicate/http/CHttpBuffer.h"
#include "p2p/communicate/http/HttpDefs.h"

#include <string>
#include <vector>

namespace communicate::detail {

// Reads one HTTP header incrementally from the start of a buffer, resuming where it stopped.
struct THeaderParser {
    std::vector<std::string> headerLines;
    bool headOK = false;
    int parsedSize = 0;
    int headerSize = 0;
    KHttpVerb httpVerb = HV_NULL;
    int version = HPV_1_1;
    int connection = HC_CLOSE;
    std::string contentType;
    int contentLength = -1;
    int packageSize = 0;
    int responseCode = 404;
    std::string responseText;
    std::string host;
    std::string url;
    int rangeTotal = -1;
    std::string location;
    bool chunked = false;
    bool connectionGiven = false; // the header had a Connection line
    // A request that does not name its host in exactly one line named "Host" (none at all passes
    // in HTTP/1.0): two lines, an empty one, or a name with blanks before its colon, leave it open
    // which host the request is for.
    bool badHost = false;

    void Clear() { *this = THeaderParser(); }
    // 0 complete, 1 more bytes needed, -1 an unusable first line or a header past the limit.
    int ResolveHeader(const CHttpBuffer& buffer);
    bool ResolveHttpVerb(const char* line, int length);

private:
    void ReadFields();
    void CheckHostLines();
};

} // namespace communicate::detail
