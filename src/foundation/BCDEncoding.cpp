/*
 * Turns a text into hexadecimal digits and back by way of its UTF-8 bytes.
 */
#include "foundation/BCDEncoding.h"

#include "foundation/StrictUtf8.h"

#include <QByteArray>

QString BCDEncoding::hexStringFromData(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QString BCDEncoding::dataFromHexString(const QString& hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const uchar high = mycharTo4Bits(hex[i]);
        const uchar low = mycharTo4Bits(hex[i + 1]);
        if (high == 255 || low == 255)
            return {};
        // For "C3" the halves are 12 and 3, which gives 12 * 16 + 3 = 195.
        bytes.append(char(high * 16 + low));
    }
    return StrictUtf8::decode(bytes);
}

uchar BCDEncoding::mycharTo4Bits(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return uchar(u - '0');
    // Lower-case digits are not accepted: "a" falls through to 255, and dataFromHexString() then
    // gives up the whole text.
    if (u >= 'A' && u <= 'F')
        return uchar(u - 'A' + 10);
    return 255;
}
