/*
 * Holds one singer with the counts of songs, albums and videos, and builds it from a JSON object
 * for ResponseInfo::withItems.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One singer of a class.
struct SingerInfo : UIItemHelper {
    qint32 singerID = 0;
    QString singerName;
    QString imgURL;
    qint32 musicCount = 0;
    qint32 ablumsCount = 0;
    qint32 mvCount = 0;

    static std::shared_ptr<SingerInfo> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<SingerInfo>();
        item->singerID = qint32(J::intValue(o, "singerid"));
        // Some keys differ from the field names: "singer" fills singerName, "songcount" fills
        // musicCount and "albumcount" fills ablumsCount.
        item->singerName = J::text(o, "singer");
        item->imgURL = J::text(o, "imgurl");
        item->musicCount = qint32(J::intValue(o, "songcount"));
        item->ablumsCount = qint32(J::intValue(o, "albumcount"));
        item->mvCount = qint32(J::intValue(o, "mvcount"));
        return item;
    }
};
