#include "catalogue/PlainURLReader.h"

#include "settings/HttpRequest.h"

QByteArray PlainURLReader::read(const QString& url, qsizetype maxBytes)
{
    const auto request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    request->setMaxResponseBytes(maxBytes);
    request->startSynchronous();
    if (request->failed())
        return {};
    const QByteArray body = request->responseData();
    return body.isEmpty() ? QByteArray() : body;
}
