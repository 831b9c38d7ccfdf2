#pragma once

#include "cloud/CloudListInfo.h"

#include <QList>

// Reply to the list-info query: the default list first (when present), then the user's own
// lists by order weight.
struct CloudListData {
    quint16 errorCode = 0;
    qint32 userID = 0;
    quint32 lmVersion = 0;
    quint32 listCount = 0;
    quint32 startNO = 0;
    quint32 count = 0;
    QList<CloudListInfo> listInfos;
};
