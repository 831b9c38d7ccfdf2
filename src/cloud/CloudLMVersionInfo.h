#pragma once

#include <QList>
#include <QPair>

// Reply to the version query: the user's LM version, over the whole set of their lists.
struct CloudLMVersionInfo {
    quint16 errorCode = 0;
    qint32 userID = 0;
    quint32 lmVersion = 0;
    QList<QPair<quint32, quint32>> listInfos; // version entries, kept as read
};
