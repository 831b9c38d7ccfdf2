/*
 * Holds one singer from a search result and builds it from a JSON object for
 * ResponseInfo::withItems.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One singer found by a singer search.
struct SingerSearchItem : UIItemHelper {
    qint32 singerID = 0;
    QString singerName;
    qint32 songCount = 0;
    QString imgURL;

    static std::shared_ptr<SingerSearchItem> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<SingerSearchItem>();
        item->singerID = qint32(J::intValue(o, "singerid"));
        // The name comes from the key "singer", as in SingerInfo. Nothing is checked here, so an
        // empty object still gives an item.
        item->singerName = J::text(o, "singer");
        item->songCount = qint32(J::intValue(o, "songcount"));
        item->imgURL = J::text(o, "imgurl");
        return item;
    }
};
