/*
 * Escapes text for SQL literals and URLs and converts it through code pages. The four conversions
 * share two helpers: one encodes to bytes, the other encodes and then decodes with the same code
 * page, ending early with a null text when the first step gives null bytes.
 */
#include "foundation/StringTool.h"

#include "foundation/CodePage.h"

namespace {

QByteArray encoded(const QString& text, quint32 codePage)
{
    if (text.isNull())
        return {};
    return CodePage::encode(text, codePage).value_or(QByteArray());
}

QString roundTrip(const QString& text, quint32 codePage)
{
    const QByteArray bytes = encoded(text, codePage);
    // Tests for null, not for empty, so empty but non-null bytes still go on to the decoder.
    if (bytes.isNull())
        return {};
    return CodePage::decode(bytes, codePage).value_or(QString());
}

} // namespace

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
        {"%", "%25"}, {"+", "%2B"}, {" ", "%20"}, {"/", "%2F"}, {"?", "%3F"}, {"#", "%23"}, {"&", "%26"}, {"=", "%3D"},
    };
    QString out = text;
    // For "a b%" the first pass gives "a b%25" and the third "a%20b%25"; with the space first, its
    // "%20" would end up as "%2520".
    for (const auto& e : kEscapes)
        out.replace(QLatin1String(e[0]), QLatin1String(e[1]));
    return out;
}

bool StringTool::isEmptyStr(const QString& text) { return text.trimmed().isEmpty(); }

QByteArray StringTool::Unicode2GBK(const QString& text) { return encoded(text, CodePage::kGb18030); }

QByteArray StringTool::GBK2Unicode(const QString& text) { return encoded(text, CodePage::kUtf16); }

QString StringTool::Unicode2GBKString(const QString& text) { return roundTrip(text, CodePage::kGb18030); }

QString StringTool::GBK2UnicodeString(const QString& text) { return roundTrip(text, CodePage::kUtf16); }
