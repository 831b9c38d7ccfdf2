#pragma once

#include <httplib.h>

#include <string>

// What the demo's share platforms have in common: codes and tokens they hand out, the only
// return address they send a code to (the client's own loopback server), and the token a
// request carries in its "Authorization" header.
class DemoOAuth {
public:
    DemoOAuth() = delete;

    // 2 × bytes random hexadecimal digits.
    static std::string randomHex(size_t bytes);
    static bool isLoopbackRedirect(const std::string& uri);
    // The token after "<scheme> " in the header, or the empty text.
    static std::string bearer(const httplib::Request& req, const std::string& scheme);
};
