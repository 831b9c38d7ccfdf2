#pragma once

#include <QList>

// Reply to deleting files of a cloud list: the ids of the deleted files.
struct CollectListItemDeleteResponse {
    qint8 isNeedSync = 0;
    quint16 errorCode = 0;
    qint32 userID = 0;
    quint32 listID = 0;
    quint32 baseLMVersion = 0;
    quint32 listFMVersion = 0;
    quint32 listFileCount = 0;
    quint32 retCount = 0;
    QList<quint32> collectListItems;
};
