#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/SingerSearchItem.h"

#include <QString>

// The singers found for a keyword.
struct SingerSearchResponse : ResponseInfo {
    QList<std::shared_ptr<SingerSearchItem>> singerSearchItems;
};
