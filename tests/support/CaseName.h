#pragma once

#include <cctype>
#include <string>
#include <string_view>

// A parameterised case's description as a test name: letters and digits kept, every other run of
// characters dropped and the next word capitalised ("pinned right" -> "pinnedRight"), so the name
// is valid and the same from one build to the next.
inline std::string caseName(std::string_view text)
{
    std::string name;
    bool upper = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper && !name.empty() ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name.empty() ? std::string("empty") : name;
}
