#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/SingerInfo.h"

#include <QString>

// The singers of a class.
struct SingerListResponse : ResponseInfo {
    QList<std::shared_ptr<SingerInfo>> singerInfos;
};
