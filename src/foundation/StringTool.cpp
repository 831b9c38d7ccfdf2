#include "foundation/StringTool.h"

QString StringTool::ReToSQLStr(const QString& text)
{
    if (text.isNull())
        return QStringLiteral("");
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

QString StringTool::ReToURLStr(const QString& text)
{
    // The order matters: "%" must be escaped before any escape is added.
    static const char* const kEscapes[][2] = {
        {"%", "%25"}, {"+", "%2B"}, {" ", "%20"}, {"/", "%2F"},
        {"?", "%3F"}, {"#", "%23"}, {"&", "%26"}, {"=", "%3D"},
    };
    QString out = text;
    for (const auto& e : kEscapes)
        out.replace(QLatin1String(e[0]), QLatin1String(e[1]));
    return out;
}

bool StringTool::isEmptyStr(const QString& text)
{
    return text.trimmed().isEmpty();
}

QByteArray StringTool::GBK2Unicode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString StringTool::GBK2UnicodeString(const QString& text)
{
    if (text.isNull())
        return {};
    const QByteArray bytes = GBK2Unicode(text);
    QString out(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    return out;
}
