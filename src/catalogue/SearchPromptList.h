#pragma once

#include "catalogue/SearchPromptInfo.h"

#include <QList>
#include <QStringList>

// The suggestions of the latest reply; status 0 is a failure.
struct SearchPromptList {
    qint32 status = 0;
    qint32 recordcount = 0;
    QString error = QStringLiteral("");
    QList<SearchPromptInfo> infos;
    QStringList searchResultKeyArray;
};
