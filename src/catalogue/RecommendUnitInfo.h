/*
 * Holds one recommended list and builds it from its JSON object. The static fromJson has the
 * signature that ResponseInfo::withItems expects for `make`, so it can be passed there directly.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One recommended list, opened as a song list by its cid and ctype.
struct RecommendUnitInfo : UIItemHelper {
    qint32 cid = 0;
    qint32 ctype = 0;
    QString cname, singer, publishtime, imgurl, description;

    // Each key is read on its own and nothing is rejected: an object without these keys still
    // gives an item, never null.
    static std::shared_ptr<RecommendUnitInfo> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<RecommendUnitInfo>();
        item->cid = qint32(J::intValue(o, "cid"));
        item->ctype = qint32(J::intValue(o, "ctype"));
        item->cname = J::text(o, "cname");
        item->singer = J::text(o, "singer");
        item->publishtime = J::text(o, "publishtime");
        item->imgurl = J::text(o, "imgurl");
        item->description = J::text(o, "description");
        return item;
    }
};
