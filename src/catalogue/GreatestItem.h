/*
 * Turns one JSON object of a collection list into a shared record, renaming the service's keys to
 * the record's fields on the way.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One collection of the music library.
struct GreatestItem : UIItemHelper {
    qint32 greatestID = 0;
    QString name, singerName, publishTime, greatestImgURL, description;

    // Never null: an object without the expected keys still gives a record, so a caller has to
    // look at the fields, not the pointer.
    static std::shared_ptr<GreatestItem> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<GreatestItem>();
        item->greatestID = qint32(J::intValue(o, "cid"));
        item->name = J::text(o, "cname");
        item->singerName = J::text(o, "singer");
        item->publishTime = J::text(o, "publishtime");
        item->greatestImgURL = J::text(o, "imgurl");
        item->description = J::text(o, "description");
        return item;
    }
};
