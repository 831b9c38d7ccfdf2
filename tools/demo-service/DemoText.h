#pragma once

#include <string>

// Text escaping for the replies the demo service writes by hand, and the letter case its searches
// ignore.
class DemoText {
public:
    // Text safe inside XML character data and double-quoted attributes.
    static std::string xml(const std::string& text);
    // A JSON string literal, quotes included.
    static std::string json(const std::string& text);
    // Lower-case hex MD5 of the bytes.
    static std::string md5Hex(const std::string& bytes);
    // The text with its ASCII letters in lower case: keywords match in any letter case.
    static std::string lower(std::string text);
};
