#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A list play handed to a thread: the row chosen and the list's names, hashes and durations
// (nothing starts such a thread).
struct ListPlayThreadParam {
    qint32 listItemIndex = 0;
    QString hash;
    QString fName;
    QStringList names;
    QStringList hashs;
    QList<double> durations;
};
