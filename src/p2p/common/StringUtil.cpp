/*
 * Formats text and converts between binary and hex, wide and multibyte strings, and GBK and UTF-8.
 * Format delegates to FormatV, which can also be called by other variadic functions. Failures in
 * formatting or character conversion give an empty string, which a caller cannot tell from an
 * empty result. The wide-string pair follows the process's current C locale, while GBKToUTF8 names
 * its encodings explicitly.
 */
#include <cstdarg>

#include "p2p/common/StringUtil.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <vector>

namespace common {

std::string FormatV(const char* format, va_list args)
{
    char first[4096];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, and each path out
    // must end that copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(first, sizeof first, format, args);
    if (n < 0) {
        va_end(copy);
        return std::string();
    }
    // n excludes the terminator: 4095 characters fit in the stack buffer, while 4096 need the
    // second pass with a heap buffer of exactly n + 1.
    if (n < static_cast<int>(sizeof first)) {
        va_end(copy);
        return std::string(first, static_cast<size_t>(n));
    }
    std::vector<char> more(static_cast<size_t>(n) + 1);
    const int m = std::vsnprintf(more.data(), more.size(), format, copy);
    va_end(copy);
    if (m < 0)
        return std::string();
    return std::string(more.data(), static_cast<size_t>(m < n ? m : n));
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = FormatV(format, args);
    va_end(args);
    return s;
}

std::string BinToHex(const void* data, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(static_cast<size_t>(length > 0 ? length : 0) * 2);
    for (int i = 0; i < length; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 0xF]);
    }
    return out;
}

namespace {
int hexValue(unsigned char c)
{
    // Dividing by 32 separates digits, capitals and small letters into rows 1, 2 and 3. '7' is 55
    // - 48 = 7, 'B' is 66 - 55 = 11 and 'b' is 98 - 87 = 11. Other characters are not rejected, so
    // the input must consist of hex digits.
    static const int base[] = {0, 48, 55, 87};
    return c - base[(c / 32) & 3];
}
} // namespace

std::string HexToBin(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 2 + 1);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(static_cast<unsigned char>(text[i]));
        // An odd last digit becomes the high half of a final byte: "ABC" gives 0xAB, 0xC0.
        const int low = i + 1 < text.size() ? hexValue(static_cast<unsigned char>(text[i + 1])) : 0;
        out.push_back(static_cast<char>((high << 4) + low));
    }
    return out;
}

std::string ToLower(const std::string& text)
{
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string wcs2mbcs(const std::wstring& text)
{
    // The first pass only measures. One character that the locale cannot represent makes the whole
    // result empty, and a null character inside the text ends the conversion there.
    const size_t n = std::wcstombs(nullptr, text.c_str(), 0);
    if (n == static_cast<size_t>(-1))
        return std::string();
    std::vector<char> out(n + 1, '\0');
    std::wcstombs(out.data(), text.c_str(), n + 1);
    return std::string(out.data(), n);
}

std::wstring mbcs2wcs(const std::string& text)
{
    const size_t n = std::mbstowcs(nullptr, text.c_str(), 0);
    if (n == static_cast<size_t>(-1))
        return std::wstring();
    std::vector<wchar_t> out(n + 1, L'\0');
    std::mbstowcs(out.data(), text.c_str(), n + 1);
    return std::wstring(out.data(), n);
}

std::string GBKToUTF8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string in(gbk);
    // A two-byte GBK character takes at most three UTF-8 bytes and an ASCII byte stays one, so
    // half as much again is enough. Four input bytes get room for 10 and need at most 6.
    std::vector<char> out(in.size() * 3 / 2 + 4);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // A malformed or cut-off sequence discards the whole text, including the part already
    // converted.
    if (r == static_cast<size_t>(-1))
        return std::string();
    // iconv lowers dstLeft as it writes, so the difference is the length produced.
    return std::string(out.data(), out.size() - dstLeft);
}

} // namespace common
