/*
 * Holds one suggested keyword with its two counts, as SearchPromptProtocol::tokeninfo fills them.
 */
#pragma once

#include <QString>

// One suggested keyword.
struct SearchPromptInfo {
    QString keyword = QStringLiteral("");
    qint32 searchcount = 0;
    qint32 songcount = 0;
};
