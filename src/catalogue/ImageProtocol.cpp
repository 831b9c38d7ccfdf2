/*
 * Builds the two kinds of singer picture address and reads the reply that carries a list of
 * picture addresses. Names and file names are escaped before they enter a query. The reader passes
 * the reply through JSON parsing, then decryption of one text, then a split into single addresses,
 * and its status decides which of these fields are filled.
 */
#include "catalogue/ImageProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/NetListProtocol.h"
#include "foundation/MXCommonTools.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

QString escaped(const QString& text) { return OAURLEncodingAdditions::URLEncodedString(text); }

} // namespace

QString ImageProtocol::fullSingerImageRequestURLHD(const QString& singerName)
{
    return CatalogueConfig::defaultAddress(QStringLiteral("/home/index/"))
        + QStringLiteral("&type=softimage&singername=%1&count=2&caller=ipad").arg(escaped(singerName.trimmed()));
}

QString ImageProtocol::fullSingerImageRequestURL(const QString& singerName, const QString& fileName, bool verify)
{
    QString base = CatalogueConfig::configValue("singerimg");
    if (base.isEmpty())
        base = CatalogueConfig::defaultAddress(NetListProtocol::kSongListPath);
    // Without verify the file name is ignored; with it, the name travels along with verify=1. The
    // singer is escaped as given here, not trimmed as in the HD address.
    if (!verify)
        return base + QStringLiteral("?cmd=105&singer=") + escaped(singerName);
    return base + QStringLiteral("?cmd=105&singer=%1&filename=%2&verify=1").arg(escaped(singerName), escaped(fileName));
}

std::unique_ptr<FullImageResponse> ImageProtocol::createFullImageResponse(const QByteArray& body)
{
    if (body.isEmpty())
        return nullptr;
    auto reply = std::make_unique<FullImageResponse>();
    const auto json = CatalogueJson::parseObject(body);
    if (!json)
        return reply;
    // Status 1 fills singer and urls, status 0 fills error, and any other value is passed on with
    // neither.
    reply->status = qint32(CatalogueJson::intValue(*json, "status"));
    if (reply->status == 1) {
        reply->singer = CatalogueJson::text(*json, "singer");
        const QString urls = CatalogueJson::text(*json, "urls");
        const QString plain = MXCommonTools::fullImageURLDecrypt(urls);
        // A null text means nothing was decrypted and leaves urls empty. Otherwise "a|b" gives two
        // entries, and an empty text that is not null would give one empty entry.
        if (!plain.isNull())
            reply->urls = plain.split(u'|');
    } else if (reply->status == 0) {
        reply->error = CatalogueJson::text(*json, "error");
    }
    return reply;
}
