#pragma once

#include <map>
#include <string>

// Form texts as the client sends them: "name=value&..." with percent-escaped values.
class DemoForm {
public:
    // The fields, values unescaped; a later field of the same name wins.
    static std::map<std::string, std::string> parse(const std::string& form);
    static std::string unescape(const std::string& text);
    // Hex digits to bytes; empty for an odd count or a character that is no hex digit.
    static std::string fromHex(const std::string& hex);
};
