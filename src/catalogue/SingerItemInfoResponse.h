#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/SingerItemInfo.h"

#include <QString>

// A singer's introduction: always exactly one item.
struct SingerItemInfoResponse : ResponseInfo {
    QList<std::shared_ptr<SingerItemInfo>> singerItemInfos;
};
