#pragma once

#include <string>

// Text escaping for the replies the demo service writes by hand.
class DemoText {
public:
    // Text safe inside XML character data and double-quoted attributes.
    static std::string xml(const std::string& text);
    // A JSON string literal, quotes included.
    static std::string json(const std::string& text);
    // Lower-case hex MD5 of the bytes.
    static std::string md5Hex(const std::string& bytes);
};
