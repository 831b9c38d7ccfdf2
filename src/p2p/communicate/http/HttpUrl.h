#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <string>

namespace communicate::detail {

// A dotted-quad address for a host ("LOCALHOST" in any case is 127.0.0.1), or "" when it does
// not resolve. Blocks while the resolver asks.
std::string ResolveHost(const std::string& host);
std::string HostByName(const std::string& host);
// Only "http://" urls; host is the authority without user information.
bool ParseHttpUrl(const std::string& url, TInAddr& address, int& port, std::string& path, std::string& host);
std::string UrlEncode(const std::string& text);
std::string Base64Encode(const void* data, int length);

} // namespace communicate::detail
