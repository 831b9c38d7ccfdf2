/*
 * Fetches the current activity in two steps: one overload does the blocking request and returns
 * the raw body, the other has it parsed and checks its status. A caller that gets a result holds a
 * non-null record with status 1.
 */
#include "share/SearchActivityBLL.h"

#include "catalogue/CatalogueJson.h"
#include "settings/BaseException.h"
#include "settings/HttpException.h"
#include "settings/HttpRequest.h"
#include "share/SearchActivityProtocol.h"
#include "share/ShareLog.h"

std::unique_ptr<SearchActivityInfo> SearchActivityBLL::getActivityInfo() const
{
    // An HttpException from the inner fetch passes through uncaught, so transport and server
    // errors stay distinct.
    auto info = SearchActivityProtocol::TokenData(getActivityInfo(SearchActivityProtocol::requestURL()));
    if (!info || info->status != 1) {
        qCWarning(lcShare) << "activity: server error";
        throw BaseException::exceptionWithErrorCode(kServerErrorCode, QStringLiteral("server error"));
    }
    return info;
}

QByteArray SearchActivityBLL::getActivityInfo(const QString& url) const
{
    const auto request = HttpRequest::create(url);
    // The size limit has to be set before the blocking start below.
    request->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    request->SetMXUserAgent(QStringLiteral("SearchActivity"));
    request->startSynchronous();
    if (request->failed() || request->responseStatusCode() != 200) {
        qCWarning(lcShare) << "activity: net error" << request->responseStatusCode() << request->errorText();
        throw HttpException::exceptionWithErrorCode(kNetErrorCode, QStringLiteral("net error"));
    }
    return request->responseData();
}
