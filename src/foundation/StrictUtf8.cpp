/*
 * Decodes the bytes in one stateless pass, keeping a leading byte-order mark as a character; any
 * error discards the whole text.
 */
#include "foundation/StrictUtf8.h"

#include <QStringDecoder>

QString StrictUtf8::decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return {};
    return text.isNull() ? QStringLiteral("") : text;
}
