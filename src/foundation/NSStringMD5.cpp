/*
 * Derives hexadecimal and decimal keys from a text's MD5, and trims titles. Both digests hash the
 * same bytes, so texts that differ only after a zero character share their keys.
 */
#include "foundation/NSStringMD5.h"

#include "foundation/NSDataMD5.h"

#include <QCryptographicHash>

#include <limits>

namespace {

// The UTF-8 bytes as a C string sees them: cut at the first zero byte.
QByteArray cStringBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const auto zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

// Reads a run of decimal digits, saturating at the largest signed 64-bit value.
qint64 saturatingDecimal(const QByteArray& digits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (char c : digits) {
        const int digit = c - '0';
        // Tested before multiplying, because signed overflow is undefined.
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

QString NSStringMD5::md5(const QString& text)
{
    if (text.isNull())
        return {};
    return NSDataMD5::md5(cStringBytes(text));
}

QString NSStringMD5::md5Decimal(const QString& text)
{
    if (text.isNull())
        return {};
    const QByteArray digest = QCryptographicHash::hash(cStringBytes(text), QCryptographicHash::Md5);
    QByteArray digits;
    // Bytes are joined without padding, so 1, 20, 255 gives "120255". Eight bytes can give 24
    // digits, more than the 19 a signed 64-bit number holds, hence the saturation. The uchar cast
    // keeps bytes above 127 from printing as negative.
    for (int i = 4; i <= 11; ++i)
        digits += QByteArray::number(uchar(digest[i]));
    return QString::number(quint64(saturatingDecimal(digits)));
}

QString NSStringMD5::mxsquareBrackets(const QString& text) { return text; }

QString NSStringMD5::removeBracket(const QString& text)
{
    static const QString open = QStringLiteral("【");
    static const QString close = QStringLiteral("】");
    if (text.isNull() || !text.endsWith(close))
        return text;
    const auto start = text.lastIndexOf(open);
    // Covers both no opening bracket (-1) and a title that is all bracket (0).
    if (start <= 0)
        return text;
    return text.left(start);
}
