#pragma once

#include "onlinelist/HDNetListView.h"
#include "onlinelist/NetListReply.h"

#include <QString>

#include <memory>

// One online list of the registry: its request parameters, paging state and the parsed reply of
// all pages so far. Lives on the main thread. The view is not retained.
class HDDataItem {
public:
    QString uniqueCode;
    QString previousUniqueCode;
    qint32 protocolType = 0;
    std::weak_ptr<HDNetListView> view;
    NetListReplyPtr data;
    qint32 tID = 0;
    qint32 ctype = 0;
    QString tName;
    qint32 pageIndex = 1;
    qint32 pageSize = 0;
    bool isDataFinish = false;
    bool isLoading = false;

    // "uniqueCode--previousUniqueCode--pageIndex--pageSize--protocolType--tID--tName"
    QString debugDescription() const;
};

using HDDataItemPtr = std::shared_ptr<HDDataItem>;
