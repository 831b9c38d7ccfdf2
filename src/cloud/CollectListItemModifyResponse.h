#pragma once

#include "cloud/CloudListFile.h"

#include <QList>

// Reply to adding songs to a cloud list: the added files in reply order.
struct CollectListItemModifyResponse {
    qint8 isNeedSync = 0; // the client's FM version of the list was behind
    quint16 errorCode = 0;
    qint32 userID = 0;
    quint32 listID = 0;
    quint32 baseLMVersion = 0; // the list's FM version the change was made against
    quint32 listFMVersion = 0; // after the change
    quint32 listFileCount = 0;
    quint32 retCount = 0;
    QList<CloudListFile> collectListItems;
};
