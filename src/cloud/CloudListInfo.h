#pragma once

#include <QString>

// One cloud list as the cloud-list service reports it. A missing name is a null QString.
struct CloudListInfo {
    quint8 operatorFlag = 0; // from list edit replies: 1 added, 2 deleted, 3 renamed
    quint32 listID = 0;      // 1 is the user's default list
    quint32 listFMVersion = 0;
    quint32 listOrderWeight = 0;
    quint32 listFileCount = 0;
    QString listName;
};
