#pragma once

#include "onlinelist/NetListInfo.h"
#include "onlinelist/SearchKeyInfo.h"

#include <QList>
#include <QString>

#include <memory>

// One list loaded by the older list screens, with the entry it was opened from. Its entries (or
// songs) grow page by page.
struct BillLists {
    int status = 0;
    int showtype = 1;
    int ccount = 0; // entries the service reports
    int scount = 0; // songs the service reports
    bool isBillList = false;
    NetListInfoPtr info = std::make_shared<NetListInfo>();
    QString error;
    QList<NetListInfoPtr> infos;
    QList<SearchKeyInfoPtr> songinfos;
};

using BillListsPtr = std::shared_ptr<BillLists>;
