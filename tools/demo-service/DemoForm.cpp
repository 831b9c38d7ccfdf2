/*
 * Decodes the form texts and hex digits of requests; parse() splits a form into fields and passes
 * names and values through unescape(), which shares hexValue() with fromHex().
 */
#include "DemoForm.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string DemoForm::unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a "%" with two hex digits after it is decoded, so "%41" becomes "A", while "%4" or
        // "%zz" stays as written.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> DemoForm::parse(const std::string& form)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= form.size()) {
        size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        const std::string pair = form.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Splitting comes before unescaping, so an escaped "%26" or "%3D" stays inside its value.
        // A name without "=" gets an empty value, and empty pairs, as in "a=1&&b=2", are skipped.
        if (!pair.empty())
            fields[unescape(pair.substr(0, eq))] = eq == std::string::npos ? "" : unescape(pair.substr(eq + 1));
        start = end + 1;
    }
    return fields;
}

std::string DemoForm::fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return {};
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes += char(high * 16 + low);
    }
    return bytes;
}
