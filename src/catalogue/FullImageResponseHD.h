#pragma once

#include <QByteArray>
#include <QStringList>

// The singer image list (XML): the image addresses and the singer as the service spells it.
class FullImageResponseHD {
public:
    // Reads the reply; never fails: the outcome is in status.
    explicit FullImageResponseHD(const QByteArray& xml);

    // 0 read; -1 no root element, no "FileDir", a document type of its own or markup past a
    // reader's bound (XmlMarkupBounds); -2 no "ImageInfos".
    qint32 status = 0;
    QString singer;
    QStringList urls;
};
