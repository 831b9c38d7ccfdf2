#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/RecommendUnitInfo.h"

#include <QString>

// The recommended lists.
struct RecommendResponse : ResponseInfo {
    QList<std::shared_ptr<RecommendUnitInfo>> unitInfos;
};
