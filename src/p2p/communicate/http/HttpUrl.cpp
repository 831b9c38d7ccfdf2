#include "p2p/communicate/http/HttpUrl.h"

#include "p2p/common/HostLookup.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace communicate::detail {

std::string ResolveHost(const std::string& host)
{
    if (strcasecmp(host.c_str(), "LOCALHOST") == 0)
        return "127.0.0.1";
    // A host that already is a numeric address is returned as written, without a look-up.
    const in_addr_t a = inet_addr(host.c_str());
    if (a != 0 && a != INADDR_NONE)
        return host;
    return common::HostLookup::Address(host);
}

bool SplitHttpUrl(const std::string& url, HttpUrlParts& parts)
{
    parts = HttpUrlParts();
    // The prefix must be in lower case, and at least one byte must follow it.
    if (url.size() <= 7 || url.compare(0, 7, "http://") != 0)
        return false;
    const size_t slash = url.find('/', 7);
    parts.path = slash == std::string::npos ? "/" : url.substr(slash);
    std::string authority = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    // User information goes before the colon is searched, as it may hold one too: "u:p@h:81"
    // becomes "h:81", then host "h" and port 81.
    const size_t at = authority.find('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t colon = authority.find(':');
    parts.hostName = authority.substr(0, colon);
    if (colon == std::string::npos) {
        parts.port = 80;
    } else {
        // A number past a port's range would reach the socket cut to 16 bits: another port.
        const long port = std::strtol(authority.c_str() + colon + 1, nullptr, 10);
        parts.port = port > 0 && port <= 65535 ? int(port) : 0;
    }
    parts.authority = std::move(authority);
    return true;
}

// The port and path are set even when this returns false; the host is set once the url splits,
// resolved or not. An address of 0 means that there is none to connect to.
bool ParseHttpUrl(const std::string& url, TInAddr& address, int& port, std::string& path, std::string& host)
{
    address = TInAddr::FromLong(0);
    HttpUrlParts parts;
    const bool split = SplitHttpUrl(url, parts);
    port = parts.port;
    path = parts.path;
    if (!split)
        return false;
    host = parts.authority;
    const std::string resolved = ResolveHost(parts.hostName);
    const in_addr_t a = resolved.empty() ? INADDR_NONE : inet_addr(resolved.c_str());
    address = TInAddr::FromLong(a == INADDR_NONE ? 0 : a);
    return address.address != 0;
}

bool IsOwnLoopbackHost(const std::string& host, int port)
{
    if (host.empty())
        return true;
    const size_t colon = host.rfind(':');
    const std::string name = colon == std::string::npos ? host : host.substr(0, colon);
    // The whole name: a C string comparison would stop at a NUL byte inside it.
    const bool localhost = name.size() == 9 && strncasecmp(name.data(), "localhost", 9) == 0;
    if (name != "127.0.0.1" && !localhost)
        return false;
    // Without a written port the header means port 80, so it matches only a server on that port.
    if (colon == std::string::npos)
        return port == 80;
    // The port's exact decimal text: a number reader would also take "0<port>" or "+<port>".
    return host.compare(colon + 1, std::string::npos, std::to_string(port)) == 0;
}

std::string UrlEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps the shift below within 0 to 15 for bytes above 127. Bytes outside
    // letters, digits and space become hex: "/" gives "%2F".
    for (unsigned char c : text) {
        if (c == ' ')
            out += '+';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string Base64Encode(const void* data, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    // Three bytes make four characters, and a short last group is padded. The single byte "M"
    // (0x4D) gives the indexes 19 and 16, so the text is "TQ==".
    for (int i = 0; i < length; i += 3) {
        const int n = length - i < 3 ? length - i : 3;
        const uint32_t v = static_cast<uint32_t>(p[i]) << 16 | (n > 1 ? p[i + 1] << 8 : 0) | (n > 2 ? p[i + 2] : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += n > 1 ? alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? alphabet[v & 63] : '=';
    }
    return out;
}

} // namespace communicate::detail
