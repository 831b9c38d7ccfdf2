#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads the statistics interface list: inside the element "counter", each child element's name
// and its character data. As the service's lists are written, the last piece of character data
// seen after an element opened is its value (so whitespace after an end tag replaces it), and a
// parse error keeps what was read before it. A list that declares a document type of its own,
// or whose markup passes a reader's bound, is not read (PlainXml).
class XMLParser {
public:
    explicit XMLParser(const QByteArray& data);
    // The list read from the URL, blocking the calling thread; a body that cannot be read gives
    // an empty list.
    static XMLParser initWithUrl(const QString& url);

    QMap<QString, QString> urlDict() const { return m_urlDict; }
    QStringList bookMark() const { return m_bookMark; }

private:
    QMap<QString, QString> m_urlDict;
    QStringList m_bookMark;
};
