#pragma once

#include "cloud/CloudListInfo.h"

#include <QList>

// Reply to a list operation (add, delete or rename a cloud list).
struct CollectListResponse {
    quint16 errorCode = 0;
    qint8 isNeedSync = 0; // the client's LM version was behind the one the change was made against
    qint32 userID = 0;
    quint32 baseLMVersion = 0;
    quint32 listFMVersion = 0; // the user's LM version after the change
    quint32 listFileCount = 0;
    quint32 retCount = 0;
    QList<CloudListInfo> collectLists;
};
