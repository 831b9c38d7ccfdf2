/*
 * Fetches a URL's body in one blocking call. Both readers set their own option first, because
 * bodyOf starts the request.
 */
#include "catalogue/PlainURLReader.h"

#include "settings/HttpRequest.h"

namespace {

QByteArray bodyOf(const std::shared_ptr<HttpRequest>& request)
{
    request->setIsNeedCheckIP(false);
    request->startSynchronous();
    if (request->failed())
        return {};
    const QByteArray body = request->responseData();
    // An empty body becomes a null one, so callers can test isNull() alone.
    return body.isEmpty() ? QByteArray() : body;
}

} // namespace

QByteArray PlainURLReader::read(const QString& url, qsizetype maxBytes)
{
    const auto request = HttpRequest::create(url);
    request->setMaxResponseBytes(maxBytes);
    return bodyOf(request);
}

QByteArray PlainURLReader::readPicture(const QString& url)
{
    const auto request = HttpRequest::create(url);
    request->setCarriesPicture();
    return bodyOf(request);
}
