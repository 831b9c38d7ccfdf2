#pragma once

#include <cstdarg>
#include <string>

namespace common {

// printf into a string; an error gives an empty string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);
std::string BinToHex(const void* data, int length);
// Two characters a byte, high nibble first; no check for non-hex characters.
std::string HexToBin(const std::string& text);
std::string ToLower(const std::string& text);
// Conversions under the current character-type locale; an unconvertible text gives "".
std::string wcs2mbcs(const std::wstring& text);
std::wstring mbcs2wcs(const std::string& text);
// GBK to UTF-8 through iconv: no locale of the process is touched. "" when it cannot convert.
std::string GBKToUTF8(const std::string& gbk);

} // namespace common
