/*
 * Builds addresses for a singer's head image in two sizes, 400 and 72, through one helper that
 * adds the query to the configured or built-in base address.
 */
#include "catalogue/SingerImageProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

QString headImageURLOfSize(const QString& singerName, const QString& fileName, int size)
{
    // The three-argument arg() fills all markers in one pass, so a sequence such as "%20" in an
    // encoded name is not taken for a marker, as it could be with chained calls.
    return SingerImageProtocol::headImageURL()
        + QStringLiteral("?cmd=104&singer=%1&type=softhead&size=%2&verify=1&filename=%3")
              .arg(OAURLEncodingAdditions::utf8Encoding(singerName), QString::number(size),
                   OAURLEncodingAdditions::utf8Encoding(fileName));
}

} // namespace

QString SingerImageProtocol::headImageURL()
{
    const QString configured = CatalogueConfig::configValue("singerimg");
    // A value that does not start with "http", an empty one included, falls through to the
    // built-in address.
    if (configured.startsWith(QStringLiteral("http")))
        return configured;
    return CatalogueConfig::defaultAddress(kSongListPath);
}

QString SingerImageProtocol::requestURL(const QString& singerName, const QString& fileName)
{
    return headImageURLOfSize(singerName, fileName, 400);
}

QString SingerImageProtocol::requestShareURL(const QString& singerName, const QString& fileName)
{
    return headImageURLOfSize(singerName, fileName, 72);
}
