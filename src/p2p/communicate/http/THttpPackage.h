#pragma once

#include "p2p/communicate/http/HttpDefs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace communicate::detail {

// One received HTTP message as the session describes it to its owner.
struct THttpPackage {
    uint8_t packageVersion = 0xFF;
    int responseCode = 404;
    KHttpVerb httpVerb = HV_NULL;
    int version = HPV_1_1;
    int connection = HC_CLOSE;
    std::string host;
    std::string url;
    bool validPackage = false;
    std::vector<unsigned char> content;
    std::string location;
    bool badHost = false; // a request whose host is not named in exactly one Host line
};

} // namespace communicate::detail
