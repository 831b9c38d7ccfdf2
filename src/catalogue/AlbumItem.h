/*
 * Holds one album's data and fills it from a JSON object, whose keys differ from the member names.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One album.
struct AlbumItem : UIItemHelper {
    qint32 albumID = 0;
    QString albumName, singerName, publishTime, albumImgURL, description;

    static std::shared_ptr<AlbumItem> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<AlbumItem>();
        // Narrowed to 32 bits, so an id must fit qint32 to survive.
        item->albumID = qint32(J::intValue(o, "albumid"));
        item->albumName = J::text(o, "albumname");
        item->singerName = J::text(o, "singer");
        item->publishTime = J::text(o, "publishtime");
        item->albumImgURL = J::text(o, "imgurl");
        item->description = J::text(o, "description");
        // Never null: even an empty object gives an item.
        return item;
    }
};
