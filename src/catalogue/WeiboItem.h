/*
 * Holds a post's time and text as strings, with a factory that fills a new shared record from a
 * JSON object.
 */
#pragma once

#include "catalogue/CatalogueJson.h"

#include <QString>

#include <memory>

// One microblog post of a singer.
struct WeiboItem {
    QString publishTime;
    QString content;

    static std::shared_ptr<WeiboItem> fromJson(const QJsonObject& o)
    {
        using J = CatalogueJson;
        auto item = std::make_shared<WeiboItem>();
        item->publishTime = J::text(o, "publishtime");
        item->content = J::text(o, "content");
        return item;
    }
};
