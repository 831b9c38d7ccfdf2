/*
 * Turns a small XML list into a name-to-value map and a list of text pieces. The constructor does
 * the parsing in one pass, and initWithUrl feeds it with a downloaded body.
 */
#include "statistic/XMLParser.h"

#include "platform/PlainXml.h"
#include "settings/HttpRequest.h"
#include "statistic/StatisticLog.h"

#include <QXmlStreamReader>

XMLParser::XMLParser(const QByteArray& data)
{
    QXmlStreamReader reader;
    platform::PlainXml::open(reader, data);
    QString va;
    bool isCounter = false;
    while (!reader.atEnd()) {
        switch (platform::PlainXml::readNext(reader)) {
        case QXmlStreamReader::StartElement:
            // The name is kept after its element ends. With an element a holding x and then a line
            // break, the map first gets x for a and then the line break.
            va = reader.name().toString();
            if (va == QLatin1String("counter"))
                isCounter = true;
            break;
        case QXmlStreamReader::Characters: {
            const QString piece = reader.text().toString();
            if (isCounter && !va.isEmpty())
                m_urlDict.insert(va, piece);
            // Text outside "counter" is collected too. Only these three exact pieces are left out;
            // a line break followed by spaces is kept.
            if (piece != QLatin1String("\n") && piece != QLatin1String("\n\t") && piece != QLatin1String("\n\t\t"))
                m_bookMark.append(piece);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (reader.name() == QLatin1String("counter"))
                isCounter = false;
            break;
        default: break;
        }
    }
    if (reader.hasError())
        qCInfo(lcStatistic) << "interface list:" << reader.errorString();
}

XMLParser XMLParser::initWithUrl(const QString& url)
{
    // An interface list is a few hundred bytes; anything far beyond is no list.
    constexpr qsizetype kMaxListBytes = 1024 * 1024;
    const auto request = HttpRequest::create(url);
    // The limit has to be in place before the request starts, as the next call returns only when
    // the request is over.
    request->setMaxResponseBytes(kMaxListBytes);
    request->startSynchronous();
    if (request->failed()) {
        qCWarning(lcStatistic, "The interface list at %s could not be read", qPrintable(url));
        return XMLParser(QByteArray());
    }
    return XMLParser(request->responseData());
}
