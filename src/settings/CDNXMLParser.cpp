#include "settings/CDNXMLParser.h"

#include "settings/SettingsLog.h"

#include <QXmlStreamReader>

namespace {

// Text that reaches us as plain characters may still carry CDATA markers of a document that was
// escaped twice; the first of each is removed.
void stripCdataMarkers(QString& text)
{
    for (const QLatin1String marker : {QLatin1String("<![CDATA["), QLatin1String("]]>")}) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0)
            text.remove(at, marker.size());
    }
}

} // namespace

std::optional<CDNXMLParser> CDNXMLParser::initWithData(const QByteArray& data)
{
    CDNXMLParser parser;
    QXmlStreamReader xml(data);
    std::optional<CdnInfo> info;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            info.emplace();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                info->cdnDict.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::Characters:
            if (info) {
                info->var += xml.text();
                if (!xml.isCDATA())
                    stripCdataMarkers(info->var);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (info)
                parser.m_allUrlDict.insert(xml.qualifiedName().toString(), *info);
            info.reset();
            break;
        default: break;
        }
    }
    if (xml.hasError()) {
        qCWarning(lcSettings, "CDN list not parsed: %s", qPrintable(xml.errorString()));
        return std::nullopt;
    }
    return parser;
}
