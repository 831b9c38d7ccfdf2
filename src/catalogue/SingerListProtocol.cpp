/*
 * Builds the address of one page of a class's singers and parses the reply.
 */
#include "catalogue/SingerListProtocol.h"

QString SingerListProtocol::requestURL(int page, int pageSize, int tID)
{
    // Class 5, page 2, page size 30 gives "?cmd=101&classid=5&size=150&page=2&pagesize=30".
    const QString query = QStringLiteral("?cmd=101&classid=%1&size=150&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return singerURL() + query;
}

std::unique_ptr<SingerListResponse> SingerListProtocol::TokenData(const QByteArray& body)
{
    return ResponseInfo::withItems(body, &SingerListResponse::singerInfos, &SingerInfo::fromJson);
}
