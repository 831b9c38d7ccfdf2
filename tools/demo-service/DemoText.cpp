/*
 * Turns text and bytes into the forms the replies need, each function building a new string and
 * keeping no state.
 */
#include "DemoText.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

std::string DemoText::xml(const std::string& text)
{
    std::string out;
    // One pass over the input, so the ampersands it adds are not escaped again: a<b&c becomes
    // a&lt;b&amp;c.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string DemoText::json(const std::string& text)
{
    std::string out = "\"";
    char escaped[8];
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string DemoText::md5Hex(const std::string& bytes)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    std::string hex;
    char two[3];
    for (uint8_t byte : digest) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

std::string DemoText::lower(std::string text)
{
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
