// An origin's address as the network core splits it before it connects (the host is not
// resolved here): an "http://" address always splits, any other never; the parts are pieces of
// the address, the port one a socket can take, the path absolute.
#include "FuzzCheck.h"

#include "p2p/communicate/http/HttpUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

using communicate::detail::HttpUrlParts;
using communicate::detail::SplitHttpUrl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    HttpUrlParts parts;
    const bool split = SplitHttpUrl(url, parts);
    FUZZ_CHECK(split == (url.size() > 7 && url.compare(0, 7, "http://") == 0));
    if (!split)
        return 0;
    FUZZ_CHECK(parts.port >= 0 && parts.port <= 65535);
    FUZZ_CHECK(!parts.path.empty() && parts.path[0] == '/');
    FUZZ_CHECK(parts.authority.find('/') == std::string::npos);
    FUZZ_CHECK(parts.authority.compare(0, parts.hostName.size(), parts.hostName) == 0);
    FUZZ_CHECK(parts.hostName.find(':') == std::string::npos);
    const size_t authorityAt = url.find(parts.authority, 7);
    FUZZ_CHECK(authorityAt != std::string::npos);
    FUZZ_CHECK(parts.path == "/" || url.compare(url.size() - parts.path.size(), parts.path.size(), parts.path) == 0);
    return 0;
}
