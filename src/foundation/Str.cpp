/*
 * Converts between texts and numbers, dates, hexadecimal digits and escaped forms. Number and date
 * conversions go through a default-constructed QLocale, so their results follow the locale in
 * force at the time of the call. Unescaping works in three layers: a quoted-string parser walks
 * the text and hands each backslash to an escape reader, which collects digits through a shared
 * helper. The layers pass one index along by reference, and each leaves it on the last character
 * it consumed.
 */
#include "foundation/Str.h"

#include "foundation/BCDEncoding.h"
#include "foundation/CodePage.h"
#include "foundation/OAURLEncodingAdditions.h"

#include <QLocale>
#include <QMetaObject>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kBeijingOffsetSeconds = 8 * 3600;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads up to maxDigits digits of the base after position i, advancing i past them.
int readDigits(const QString& text, qsizetype& i, int maxDigits, int base, int& digits)
{
    int value = 0;
    digits = 0;
    // Looks at i + 1 because i rests on the last consumed character, which lets the caller's own
    // ++i step past it. With i on the U of "U4E2D!" the loop takes four digits, returns 0x4E2D and
    // leaves i on the D. In base 8 the text "19" after i stops at the 9, giving 1 with digits set
    // to 1.
    for (int d; digits < maxDigits && i + 1 < text.size() && (d = hexValue(text[i + 1])) >= 0 && d < base;
         ++digits, ++i)
        value = value * base + d;
    return value;
}

// The character of the escape whose letter is at position i (after the backslash); moves i to
// the escape's last character. \U takes up to four hexadecimal digits, a leading octal digit up
// to three octal digits (a Latin-1 code unit); any other character stands for itself.
QChar readEscape(const QString& text, qsizetype& i)
{
    const char16_t e = text[i].unicode();
    switch (e) {
    case 'a': return QChar(7);
    case 'b': return QChar(8);
    case 'f': return QChar(12);
    case 'n': return QChar(10);
    case 'r': return QChar(13);
    case 't': return QChar(9);
    case 'v': return QChar(11);
    default: break;
    }
    int digits = 0;
    if (e == 'U') {
        const int value = readDigits(text, i, 4, 16, digits);
        // The digit count decides, not the value, because "U0000" is a complete escape whose value
        // is 0. Without any digit the U stands for itself.
        return digits ? QChar(char16_t(value)) : QChar(e);
    }
    if (e >= '0' && e <= '7') {
        --i; // the first digit is part of the number
        // Three octal digits reach 511, so the mask keeps the low eight bits: \101 gives 65 and
        // \777 gives 255.
        return QChar(char16_t(readDigits(text, i, 3, 8, digits) & 0xFF));
    }
    return QChar(e);
}

// Reads one double-quoted string of a text-format property list that must span the whole input.
std::optional<QString> parseQuotedString(const QString& quoted)
{
    const qsizetype n = quoted.size();
    if (n < 2 || quoted[0] != QLatin1Char('"'))
        return std::nullopt;
    // Starts empty but not null, so that two bare quotes parse to an empty text and stay apart
    // from the null that replaceUnicode returns on failure.
    QString out = QStringLiteral("");
    for (qsizetype i = 1; i < n; ++i) {
        const QChar c = quoted[i];
        if (c == QLatin1Char('"'))
            return i == n - 1 ? std::optional<QString>(out) : std::nullopt;
        if (c != QLatin1Char('\\'))
            out.append(c);
        else if (++i < n)
            out.append(readEscape(quoted, i));
    }
    // Also reached when a backslash takes the last quote: a text ending in a single backslash
    // turns its closing quote into an escaped one.
    return std::nullopt; // no closing quote
}

} // namespace

QVariant Str::stringToNumber(const QString& text)
{
    if (text.isEmpty())
        return qlonglong(0);
    const QLocale locale;
    bool ok = false;
    // Whole numbers are tried first so that they keep all 64 bits, where a double has only 53 bits
    // of precision. A fraction or a value beyond the 64-bit range fails here and goes on to the
    // double.
    const qlonglong whole = locale.toLongLong(text, &ok);
    if (ok)
        return whole;
    const double real = locale.toDouble(text, &ok);
    // The finite check turns readings such as "inf" and "nan" into an invalid result.
    if (ok && std::isfinite(real))
        return real;
    return {};
}

QStringList Str::getPropertyListFromClass(const QMetaObject& cls)
{
    QStringList names;
    // Property indexes count the base classes first, so starting at the offset skips everything
    // inherited.
    for (int i = cls.propertyOffset(); i < cls.propertyCount(); ++i)
        names.append(QString::fromLatin1(cls.property(i).name()));
    return names;
}

QString Str::dateToString(const QDateTime& date, const QString& format)
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date.toLocalTime(), format);
}

QDateTime Str::stringToDate(const QString& text, const QString& format) { return QLocale().toDateTime(text, format); }

qint64 Str::dateToBeijingTimestamp(const QDateTime& date)
{
    // Integer division cuts toward zero, as the whole-second count must.
    const qint64 seconds = date.isValid() ? date.toMSecsSinceEpoch() / 1000 : 0;
    // The clamp comes before the offset, so the result itself can pass the 32-bit limit: a date
    // after the limit in 2038 gives 2147483647 + 28800 = 2147512447.
    const qint64 held =
        std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return held + kBeijingOffsetSeconds;
}

bool Str::isMobileWithValue(const QString& text)
{
    // Built once and reused by later calls. After 13 any digit may follow, after 15 any but 4,
    // after 18 only 0, 2 and 5 to 9; eight more digits make eleven. The added anchoring refuses a
    // trailing line feed, which "$" alone would let through.
    static const QRegularExpression mobile(
        QRegularExpression::anchoredPattern(QStringLiteral("^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$")));
    return !text.isNull() && mobile.match(text).hasMatch();
}

QString Str::stringToUnicode(const QString& text, bool escapeSpace)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The backslash must be tested first, because it also lies in the '>' to '~' range that
        // the next branch copies unchanged.
        if (c == '\\') {
            out.append(QLatin1String("\\\\"));
        } else if (c >= '>' && c <= '~') {
            out.append(QChar(c));
        } else if (c == '\t' || c == '\n' || c == '\f' || c == '\r') {
            const char letter = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\f' ? 'f' : 'r';
            out.append(QLatin1Char('\\')).append(QLatin1Char(letter));
        } else if (c == '!' || c == '#' || c == ':' || c == '=') {
            out.append(QLatin1Char('\\')).append(QChar(c));
        } else if (c == ' ') {
            if (i == 0 || escapeSpace)
                out.append(QLatin1Char('\\'));
            out.append(QChar(c));
        } else if (c < 0x20 || c > 0x7E) {
            out.append(QLatin1String("\\u"));
            // Writes the digits from the highest down, with toHex masking each shifted value:
            // 0x00E9 gives 0, 0, E, 9. A character stored as a surrogate pair comes out as two
            // escapes.
            for (int shift = 12; shift >= 0; shift -= 4)
                out.append(toHex(c >> shift));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

QChar Str::toHex(int value) { return QLatin1Char("0123456789ABCDEF"[value & 0xF]); }

int Str::countChineseInString(const QString& text)
{
    int count = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x800 && !c.isSurrogate())
            ++count;
    }
    return count;
}

QString Str::URLencode(const QString& text, quint32 cfEncoding)
{
    // The platform's escaping leaves the characters legal in a URL; the reserved ones among them
    // (; / ? : @ & = + $ , ! ' ( ) *) were escaped afterwards, so only the unreserved remain.
    if (text.isNull())
        return {};
    // The text becomes bytes first, since the escapes describe bytes of the code page and not
    // characters. The optional keeps a failed encoding apart from an encoding to no bytes.
    const std::optional<QByteArray> bytes = CodePage::encode(text, cfEncoding);
    return bytes ? OAURLEncodingAdditions::percentEscaped(*bytes) : QString();
}

QString Str::stringToHexString(const QString& text) { return BCDEncoding::hexStringFromData(text); }

QString Str::replaceUnicode(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\u"), QLatin1String("\\U"));
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    const std::optional<QString> parsed = parseQuotedString(QLatin1Char('"') + escaped + QLatin1Char('"'));
    if (!parsed)
        return {};
    return QString(*parsed).replace(QLatin1String("\\r\\n"), QLatin1String("\n"));
}

QString Str::numberToDiskSizeWithValue(qint64 value, int digits)
{
    static const char* const kUnits[] = {"", "K", "M", "G", "T"};
    constexpr int kLastUnit = int(std::size(kUnits)) - 1;
    double size = double(value);
    int unit = 0;
    // Stops at T, so 2 to the power of 50 with no decimals prints as "1024T". A negative value
    // never enters the loop and prints undivided, without a unit.
    while (size >= 1024 && unit < kLastUnit) {
        size /= 1024;
        ++unit;
    }
    return QString::number(size, 'f', qMax(0, digits)) + QLatin1String(kUnits[unit]);
}
