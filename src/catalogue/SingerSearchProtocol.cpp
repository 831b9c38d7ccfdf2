/*
 * Builds the singer search address and parses the singers found.
 */
#include "catalogue/SingerSearchProtocol.h"

#include "foundation/OAURLEncodingAdditions.h"

// The page arguments are unnamed because they are ignored: the query fixes page 1 and 20 results,
// whatever the caller passes.
QString SingerSearchProtocol::requestURL(int, int, const QString& keyword)
{
    return singerURL()
        + QStringLiteral("?cmd=106&keyword=%1&size=72&page=1&pagesize=20")
              .arg(OAURLEncodingAdditions::utf8Encoding(keyword));
}

std::unique_ptr<SingerSearchResponse> SingerSearchProtocol::TokenData(const QByteArray& body)
{
    return ResponseInfo::withItems(body, &SingerSearchResponse::singerSearchItems, &SingerSearchItem::fromJson);
}
