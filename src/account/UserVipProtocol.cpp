/*
 * Builds the address of the VIP privilege request and turns its JSON reply into a record holding
 * either the error or the privilege texts.
 */
#include "account/UserVipProtocol.h"

#include "account/AccountLogin.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"

QString UserVipProtocol::vipDetailListRequestURL()
{
    return CatalogueConfig::defaultAddress(AccountLogin::kUserServicePath) + QStringLiteral("?&cmd=411");
}

std::optional<VipDetailListResponse> UserVipProtocol::tokenVipDetailList(const QByteArray& reply)
{
    const auto json = CatalogueJson::parseObject(reply);
    if (!json || json->isEmpty())
        return std::nullopt;
    VipDetailListResponse r;
    r.status = qint32(CatalogueJson::intValue(*json, "status"));
    // Status 0 means failure: only the error is taken, and the description and list stay empty.
    if (r.status == 0) {
        r.error = CatalogueJson::text(*json, "error");
        return r;
    }
    r.description = CatalogueJson::text(*json, "description");
    // An entry that is no object counts as an empty one.
    for (const QJsonValue& item : CatalogueJson::array(*json, "privilege"))
        r.detailLists << CatalogueJson::text(item.toObject(), "summary");
    return r;
}
