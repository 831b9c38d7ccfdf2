/*
 * Adds the parsed ranking lists and their showtype to the common reply.
 */
#pragma once

#include "catalogue/RankingItem.h"
#include "catalogue/ResponseInfo.h"

#include <QString>

// The ranking lists.
struct RankingListResponse : ResponseInfo {
    qint32 showtype = 0;
    QList<std::shared_ptr<RankingItem>> rankingItems;
};
