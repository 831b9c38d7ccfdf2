#pragma once

#include "catalogue/RecommendUnitInfo.h"
#include "catalogue/ResponseInfo.h"

// The special lists found for a keyword.
struct KeySearchRecommendInfo : ResponseInfo {
    qint32 recordCount = 0;
    QList<std::shared_ptr<RecommendUnitInfo>> recommends;
};
