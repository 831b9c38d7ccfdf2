#include "platform/PlainXml.h"

#include "platform/XmlMarkupBounds.h"

#include <QStringDecoder>

#include <optional>

namespace platform {

namespace {

// The value of the encoding the XML declaration at the document's start names, and how many
// times the declaration names one; nothing without a declaration that names any. The reader
// switches to that encoding after the declaration.
struct Declared {
    QByteArray encoding;
    int names = 0;
};

std::optional<Declared> declaredEncoding(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    if (data.size() < 6 || !data.startsWith("<?xml") || !QByteArrayView(" \t\r\n").contains(data[5]))
        return std::nullopt;
    const qsizetype end = data.indexOf("?>");
    const QByteArrayView declaration = end < 0 ? data : data.first(end);
    Declared declared;
    for (qsizetype at = declaration.indexOf("encoding"); at >= 0; at = declaration.indexOf("encoding", at + 1)) {
        if (declared.names++ > 0)
            continue;
        const QByteArrayView rest = declaration.sliced(at + 8).trimmed();
        if (!rest.startsWith('='))
            continue;
        const QByteArrayView value = rest.sliced(1).trimmed();
        if (value.isEmpty() || (value[0] != '"' && value[0] != '\''))
            continue;
        const qsizetype close = value.indexOf(value[0], 1);
        declared.encoding = value.sliced(1, (close < 0 ? value.size() : close) - 1).toByteArray();
    }
    if (declared.names == 0)
        return std::nullopt;
    return declared;
}

// The document decoded as the reader would decode it, when that is not as UTF-8: UTF-16 or
// UTF-32 (the reader's own look at the first bytes), or an encoding the declaration names
// (whose bytes need not keep ASCII's, as UTF-7's do not). Nothing when the reader reads the
// bytes as UTF-8, or when it refuses the declaration's encoding before any markup.
std::optional<QString> decodedUnlessUtf8(const QByteArray& data)
{
    const auto found = QStringConverter::encodingForData(data, u'<');
    if (found && *found != QStringConverter::Utf8) {
        QStringDecoder decoder(*found);
        return decoder.decode(data);
    }
    const std::optional<Declared> declared = declaredEncoding(data);
    if (!declared)
        return std::nullopt;
    QStringDecoder named(declared->encoding.constData());
    const bool utf8 = declared->encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (declared->names == 1 && (utf8 || !named.isValid()))
        return std::nullopt;
    const qsizetype end = data.indexOf("?>");
    if (end < 0 || !named.isValid())
        return QString::fromUtf8(data);
    return QString::fromUtf8(data.first(end + 2)) + named.decode(QByteArrayView(data).sliced(end + 2));
}

// The reader stands on a document type: its text is the whole declaration, an internal subset
// included ("<!DOCTYPE a [ ... ]>"), which is the only place a declaration can stand.
bool declaresAnything(const QXmlStreamReader& xml)
{
    if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty())
        return true;
    QStringView text = xml.text();
    if (text.endsWith(u'>'))
        text.chop(1);
    return text.trimmed().endsWith(u']');
}

} // namespace

QXmlStreamReader::TokenType PlainXml::readNext(QXmlStreamReader& xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token != QXmlStreamReader::DTD || !declaresAnything(xml))
        return token;
    xml.raiseError(XmlMarkupBounds::declarationsRefusal());
    return QXmlStreamReader::Invalid;
}

void PlainXml::open(QXmlStreamReader& xml, const QByteArray& data)
{
    const std::optional<QString> text = decodedUnlessUtf8(data);
    // The reader takes text as its UTF-8 bytes.
    const QByteArray counted = text ? text->toUtf8() : data;
    const QString why = XmlMarkupBounds::refusal(counted);
    if (!why.isEmpty())
        xml.raiseError(why);
    else if (text)
        xml.addData(*text);
    else
        xml.addData(data);
}

bool PlainXml::readToRoot(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        if (readNext(xml) == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

bool PlainXml::refused(const QXmlStreamReader& xml)
{
    return xml.error() == QXmlStreamReader::CustomError && XmlMarkupBounds::isRefusal(xml.errorString());
}

} // namespace platform
