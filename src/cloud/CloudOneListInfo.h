#pragma once

#include "cloud/CloudListFile.h"

#include <QList>

// Reply to the files query of one list, files by order weight.
struct CloudOneListInfo {
    quint16 errorCode = 0;
    qint32 userID = 0;
    quint32 listID = 0;
    quint32 listFMVersion = 0;
    quint32 listFileCount = 0;
    quint32 startNO = 0;
    quint32 count = 0;
    QList<CloudListFile> fileInfos;
};
