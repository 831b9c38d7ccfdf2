#pragma once

#include <string>

namespace common {

// The first IPv4 address of a host as dotted text, "" when it has none or its look-up is not done
// within the wait. The system's resolver may wait for a name server for as long as its
// configuration says (10 s by default, minutes when set so), and nothing can cut getaddrinfo short:
// the look-up runs on the C library's own thread (getaddrinfo_a), so a caller waits for it within
// its bound only, and a thread that its owner stops is never held there. A look-up still under way
// is kept: the next ask for the same host waits for that one instead of starting another, and
// takes its answer once it came, so a slow name server is still heard.
class HostLookup {
public:
    static constexpr int kWaitMs = 500;
    static std::string Address(const std::string& host, int waitMs = kWaitMs);
};

} // namespace common
