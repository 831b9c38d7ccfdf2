/*
 * Builds the addresses of the older song search and of the result counts, and reads the counts
 * reply. Both address builders record the keyword through BookMarkManager first, so they have a
 * side effect and belong to a search that is really made, not to a preview or a log line.
 */
#include "catalogue/KeySearchProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "library/BookMarkManager.h"

QString KeySearchProtocol::searchURL(bool cdn) { return address(cdn, "songsinger", kSearchPath, QString()); }

QString KeySearchProtocol::requestURL(int page, int pageSize, const QString& keyword)
{
    BookMarkManager::AddBookMark(keyword);
    // The placeholders are filled as keyword, page size, page, unlike the parameter order: page 2
    // of 30 for "abc" ends in "?cmd=300&keyword=abc&pagesize=30&page=2".
    return searchURL(true)
        + QStringLiteral("?cmd=300&keyword=%1&pagesize=%2&page=%3")
              .arg(OAURLEncodingAdditions::utf8Encoding(keyword), QString::number(pageSize), QString::number(page));
}

QString KeySearchProtocol::requestURL(int type, const QString& keyword)
{
    BookMarkManager::AddBookMark(keyword);
    return CatalogueConfig::defaultAddress(kCountPath)
        + QStringLiteral("?keyword=%1&type=%2")
              .arg(OAURLEncodingAdditions::utf8Encoding(keyword), QString::number(type));
}

std::unique_ptr<KeySearchSingerInfo> KeySearchProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<KeySearchSingerInfo>(body, json);
    if (!reply)
        return nullptr;
    // The counts sit one level down under "data", while begin works on the outer object.
    // "songcount" becomes recordCount here; the songcount field belongs to a singer row and stays
    // 0.
    const QJsonObject data = CatalogueJson::object(json, "data");
    reply->recordCount = qint32(CatalogueJson::intValue(data, "songcount"));
    reply->mvCount = qint32(CatalogueJson::intValue(data, "mvcount"));
    reply->albumcount = qint32(CatalogueJson::intValue(data, "albumcount"));
    reply->recommendCount = qint32(CatalogueJson::intValue(data, "specialcount"));
    return reply;
}
