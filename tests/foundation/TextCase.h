#pragma once

#include <QString>

// A text a conversion is given and the text it should answer, both UTF-8.
struct TextCase {
    const char* in;
    const char* out;
};

// The QString of UTF-8 bytes, as the code under test takes it.
inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
