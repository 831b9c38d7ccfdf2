#pragma once

#include <QChar>
#include <QString>

// Hexadecimal form of a text's UTF-8 bytes.
class BCDEncoding {
public:
    BCDEncoding() = delete;

    // Two upper-case hexadecimal digits for every UTF-8 byte of the text, high half first.
    static QString hexStringFromData(const QString& text);

    // The text whose UTF-8 bytes the digit pairs spell; an odd last digit is ignored. Null when
    // a digit is not 0-9 or A-F, or the bytes are not UTF-8.
    static QString dataFromHexString(const QString& hex);

    // 0 to 15 for "0"-"9" and "A"-"F", 255 for anything else.
    static uchar mycharTo4Bits(QChar c);
};
