#pragma once

#include <QByteArray>
#include <QStringList>

// The singer image list (XML): the image addresses and the singer as the service spells it.
class FullImageResponseHD {
public:
    // Reads the reply; never fails: the outcome is in status.
    explicit FullImageResponseHD(const QByteArray& xml);

    // What the reader builds of a list. The service answers two images: a handful of elements
    // and some hundred characters. Each mark that can start a node of the document tree ("<" of
    // an element or other markup, "&" of a reference, "=" of an attribute) is counted before the
    // tree is built, since the tree holds some hundred bytes for each; and the addresses, which
    // each repeat the "FileDir" text, are refused once they would hold more characters.
    static constexpr qint64 kMaxNodeMarks = 8192;
    static constexpr qint64 kMaxCharacters = 262144;

    // 0 read; -1 no root element, no "FileDir", a document type of its own, markup past a
    // reader's bound (XmlMarkupBounds) or past what the reader builds; -2 no "ImageInfos".
    qint32 status = 0;
    QString singer;
    QStringList urls;
};
