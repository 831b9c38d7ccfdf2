#include "platform/PlainXml.h"

namespace platform {

namespace {

const QString kRefusal = QStringLiteral("a document type with declarations of its own is not read");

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
    xml.raiseError(kRefusal);
    return QXmlStreamReader::Invalid;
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
    return xml.error() == QXmlStreamReader::CustomError && xml.errorString() == kRefusal;
}

} // namespace platform
