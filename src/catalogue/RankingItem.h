/*
 * Holds one ranking list as the catalogue describes it and builds it from a JSON object. The
 * result is never null, so a caller can append it without a test.
 */
#pragma once

#include "catalogue/CatalogueJson.h"
#include "catalogue/UIItemHelper.h"

#include <QString>

#include <memory>

// One ranking list, its songs opened by cid.
struct RankingItem : UIItemHelper {
    qint32 cid = 0;
    qint32 sign = 0;
    qint32 cnum = 0;
    QString singerName, cname, mtime;
    QString imgURL; // "{size}" in any case replaced by 150
    QString description;

    static std::shared_ptr<RankingItem> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<RankingItem>();
        item->cid = qint32(J::intValue(o, "cid"));
        item->sign = qint32(J::intValue(o, "sign"));
        item->cnum = qint32(J::intValue(o, "cnum"));
        item->singerName = J::text(o, "singer");
        item->cname = J::text(o, "cname");
        item->mtime = J::text(o, "mtime");
        // The size must be filled in before the address is used: ".../{size}/a.jpg" becomes
        // ".../150/a.jpg".
        item->imgURL = J::withImageSize(J::text(o, "imgurl"), Qt::CaseInsensitive);
        item->description = J::text(o, "description");
        return item;
    }
};
