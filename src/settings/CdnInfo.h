#pragma once

#include <QMap>
#include <QString>

// One leaf element of the server configuration: its text (character data and CDATA joined, not
// trimmed) and its attributes. Entries are never changed once parsed.
class CdnInfo {
public:
    QString var;
    QMap<QString, QString> cdnDict;
};

// Element name to entry.
using CdnTable = QMap<QString, CdnInfo>;
