/*
 * Reads the document in one forward pass with at most one pending entry. A start tag opens it with
 * its attributes, character events add to its text, and an end tag files it in the table and
 * clears it. Text that arrives while no entry is pending is skipped.
 */
#include "settings/CDNXMLParser.h"

#include "platform/PlainXml.h"
#include "settings/CdnEntryText.h"
#include "settings/SettingsLog.h"

#include <QXmlStreamReader>

std::optional<CDNXMLParser> CDNXMLParser::initWithData(const QByteArray& data, bool* refused)
{
    if (refused)
        *refused = false;
    CDNXMLParser parser;
    QXmlStreamReader xml;
    platform::PlainXml::open(xml, data);
    std::optional<CdnInfo> info;
    std::optional<CdnEntryText> text;
    while (!xml.atEnd()) {
        switch (platform::PlainXml::readNext(xml)) {
        case QXmlStreamReader::StartElement:
            // A child's start tag replaces its parent's pending entry and its end tag clears it,
            // so the parent's own end finds nothing to store: with b inside a, only b is filed.
            info.emplace();
            text.emplace();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                info->cdnDict.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::Characters:
            // Text that reaches us as plain characters may still carry the CDATA markers of a
            // document that was escaped twice.
            if (text && xml.isCDATA())
                text->appendCdata(xml.text());
            else if (text)
                text->appendCharacters(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            if (info) {
                info->var = text->text();
                parser.m_allUrlDict.insert(xml.qualifiedName().toString(), *info);
            }
            info.reset();
            text.reset();
            break;
        default: break;
        }
    }
    // An error discards the entries already collected, so a truncated document gives no partial
    // table.
    if (xml.hasError()) {
        if (refused)
            *refused = platform::PlainXml::refused(xml);
        qCWarning(lcSettings, "CDN list not parsed: %s", qPrintable(xml.errorString()));
        return std::nullopt;
    }
    return parser;
}
