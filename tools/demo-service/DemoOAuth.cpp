/*
 * Random hex strings, a prefix test on return addresses and the reading of a header's token, with
 * one generator as the only shared state.
 */
#include "DemoOAuth.h"

#include <mutex>
#include <random>

std::string DemoOAuth::randomHex(size_t bytes)
{
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex rngLock;
    // Each draw changes the shared generator, so the lock is held for the whole string.
    std::lock_guard hold(rngLock);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes * 2; ++i)
        out += digits[rng() % 16];
    return out;
}

bool DemoOAuth::isLoopbackRedirect(const std::string& uri) { return uri.rfind("http://127.0.0.1:", 0) == 0; }

std::string DemoOAuth::bearer(const httplib::Request& req, const std::string& scheme)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = scheme + " ";
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}
