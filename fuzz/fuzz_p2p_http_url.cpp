// An origin's address as the network core splits it before it connects (the host is not
// resolved here): an "http://" address always splits, any other never; the parts are pieces of
// the address, the port one a socket can take, the path absolute. The local server's Host check
// takes as its own only the loopback name with its port (80 when none is named, else the port's
// exact decimal text), here on the input itself and on the address's authority.
#include "FuzzCheck.h"

#include "p2p/communicate/http/HttpUrl.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

using communicate::detail::HttpUrlParts;
using communicate::detail::IsOwnLoopbackHost;
using communicate::detail::SplitHttpUrl;

namespace {

void checkOwnHost(const std::string& host, int port)
{
    std::string lower = host;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool own = host.empty();
    for (const std::string name : {"localhost", "127.0.0.1"})
        own = own || (lower == name && port == 80) || lower == name + ':' + std::to_string(port);
    FUZZ_CHECK(IsOwnLoopbackHost(host, port) == own);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    HttpUrlParts parts;
    const bool split = SplitHttpUrl(url, parts);
    checkOwnHost(url, 80);
    checkOwnHost(url, 8080);
    FUZZ_CHECK(split == (url.size() > 7 && url.compare(0, 7, "http://") == 0));
    if (!split)
        return 0;
    FUZZ_CHECK(parts.port >= 0 && parts.port <= 65535);
    FUZZ_CHECK(!parts.path.empty() && parts.path[0] == '/');
    FUZZ_CHECK(parts.authority.find('/') == std::string::npos);
    FUZZ_CHECK(parts.authority.compare(0, parts.hostName.size(), parts.hostName) == 0);
    FUZZ_CHECK(parts.hostName.find(':') == std::string::npos);
    checkOwnHost(parts.authority, parts.port);
    const size_t authorityAt = url.find(parts.authority, 7);
    FUZZ_CHECK(authorityAt != std::string::npos);
    FUZZ_CHECK(parts.path == "/" || url.compare(url.size() - parts.path.size(), parts.path.size(), parts.path) == 0);
    return 0;
}
