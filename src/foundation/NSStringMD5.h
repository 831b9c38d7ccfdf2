#pragma once

#include <QString>

// Digests of texts and the title clean-up that goes with them. A null text gives a null result.
class NSStringMD5 {
public:
    NSStringMD5() = delete;

    // MD5 of the UTF-8 bytes (up to the first zero byte) as 32 lower-case hexadecimal digits.
    static QString md5(const QString& text);

    // Digest bytes 4 to 11 printed in decimal and joined, read as a signed 64-bit number
    // (saturating at its maximum) and printed back: the device key form.
    static QString md5Decimal(const QString& text);

    // The text itself.
    static QString mxsquareBrackets(const QString& text);

    // The title without a trailing part in "【" "】"; unchanged when nothing would be left.
    static QString removeBracket(const QString& text);
};
