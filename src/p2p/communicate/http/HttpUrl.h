#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <string>

namespace communicate::detail {

// A dotted-quad address for a host ("LOCALHOST" in any case is 127.0.0.1), or "" when it does
// not resolve or its look-up is not done within common::HostLookup's wait.
std::string ResolveHost(const std::string& host);
// The parts of an "http://" url, its host not resolved: the authority without user information
// (host, with the port as written), the host name alone, the port (80 when none is written, 0
// when the one written is not a port from 1 to 65535) and the path ("/" when none). False for
// any other url.
struct HttpUrlParts {
    std::string authority;
    std::string hostName;
    int port = 0;
    std::string path;
};
bool SplitHttpUrl(const std::string& url, HttpUrlParts& parts);
// Only "http://" urls; host is the authority without user information.
bool ParseHttpUrl(const std::string& url, TInAddr& address, int& port, std::string& path, std::string& host);
std::string UrlEncode(const std::string& text);
// Whether a request's Host header names the local server itself: "127.0.0.1" or "localhost" (in
// any case) with the server's port in its plain decimal form (no sign or leading zero), which may
// be left out when it is 80. An empty text, a request of HTTP/1.0 without a Host line, passes (an
// empty Host line is refused before, as a request that names no host). A page of another site
// that rebinds its name to 127.0.0.1 sends its own name, and must not read what the local server
// serves.
bool IsOwnLoopbackHost(const std::string& host, int port);
std::string Base64Encode(const void* data, int length);

} // namespace communicate::detail
