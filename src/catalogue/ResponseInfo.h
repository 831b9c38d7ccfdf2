#pragma once

#include "catalogue/CatalogueJson.h"

#include <QList>
#include <QString>

#include <memory>

// The status and error text of a parsed catalogue reply; status 1 is success.
struct ResponseInfo {
    virtual ~ResponseInfo() = default;
    qint32 status = 0;
    QString error;

    // A new reply record R with "status" and "error" read, and the reply object in `json` for
    // the rest; null when the body is absent, empty, oversized or not one JSON object.
    template <class R> static std::unique_ptr<R> begin(const QByteArray& body, QJsonObject& json)
    {
        auto parsed = CatalogueJson::parseObject(body);
        if (!parsed)
            return nullptr;
        json = *parsed;
        auto reply = std::make_unique<R>();
        reply->status = qint32(CatalogueJson::intValue(json, "status"));
        reply->error = CatalogueJson::text(json, "error");
        return reply;
    }

    // A reply whose "data" array becomes a list of items, one by `make` per element, in order;
    // filled whatever the status.
    template <class R, class Item>
    static std::unique_ptr<R> withItems(const QByteArray& body, QList<std::shared_ptr<Item>> R::*list,
                                        std::shared_ptr<Item> (*make)(const QJsonObject&))
    {
        QJsonObject json;
        auto reply = begin<R>(body, json);
        if (reply) {
            for (const QJsonValue& v : CatalogueJson::array(json, "data"))
                ((*reply).*list).append(make(v.toObject()));
        }
        return reply;
    }
};
