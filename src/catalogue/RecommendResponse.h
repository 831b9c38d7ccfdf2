/*
 * Couples the status and error of a reply with its recommended lists, held through shared
 * pointers.
 */
#pragma once

#include "catalogue/RecommendUnitInfo.h"
#include "catalogue/ResponseInfo.h"

#include <QString>

// The recommended lists.
struct RecommendResponse : ResponseInfo {
    QList<std::shared_ptr<RecommendUnitInfo>> unitInfos;
};
