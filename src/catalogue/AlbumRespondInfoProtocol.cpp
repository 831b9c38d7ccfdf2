/*
 * Builds the request address for one song list or album and copies the reply's members into an
 * AlbumRespondInfo, a missing one reading as empty text.
 */
#include "catalogue/AlbumRespondInfoProtocol.h"

QString AlbumRespondInfoProtocol::requestURLWithtID(int tID, int ctype)
{
    // The arg() call binds to the literal alone, so a "%" in the base address is not taken for a
    // place marker.
    return netListURL() + QStringLiteral("?cmd=108&cid=%1&ctype=%2").arg(QString::number(tID), QString::number(ctype));
}

std::unique_ptr<AlbumRespondInfo> AlbumRespondInfoProtocol::tokenAlbumInfoData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<AlbumRespondInfo>(body, json);
    if (!reply)
        return nullptr;
    reply->canme = CatalogueJson::text(json, "cname");
    reply->singer = CatalogueJson::text(json, "singer");
    reply->publishtime = CatalogueJson::text(json, "publishtime");
    reply->imgurl = CatalogueJson::text(json, "imgurl");
    reply->description = CatalogueJson::text(json, "description");
    return reply;
}
