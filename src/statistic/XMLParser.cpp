#include "statistic/XMLParser.h"

#include "statistic/StatisticLog.h"

#include <QXmlStreamReader>

XMLParser::XMLParser(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    QString va;
    bool isCounter = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            va = reader.name().toString();
            if (va == QLatin1String("counter"))
                isCounter = true;
            break;
        case QXmlStreamReader::Characters: {
            const QString piece = reader.text().toString();
            if (isCounter && !va.isEmpty())
                m_urlDict.insert(va, piece);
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
