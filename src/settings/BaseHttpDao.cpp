/*
 * Sends blocking POST requests and turns the outcome into reply bytes or an HttpException. Both
 * public overloads end in post, one with raw bytes, the other with fields that formBody has
 * escaped; they differ in content type and in whether an empty reply is an error. post builds a
 * fresh request for each attempt through createFormRequest and judges only the last one.
 */
#include "settings/BaseHttpDao.h"

#include "foundation/StringTool.h"
#include "settings/HttpException.h"
#include "settings/HttpRequest.h"
#include "settings/SettingsLog.h"

std::shared_ptr<HttpRequest> BaseHttpDao::createFormRequest(const QString& url, const QVariantMap& header) const
{
    auto request = HttpRequest::create(url);
    request->setTimeOutSeconds(kFormTimeOutSeconds);
    // Zero, the initial value, leaves the request's own bound in place.
    if (m_maxReplyBytes > 0)
        request->setMaxResponseBytes(m_maxReplyBytes);
    const QVariant tag = header.value(QStringLiteral("UserAgent"));
    if (tag.isValid())
        request->SetMXUserAgent(tag.toString());
    return request;
}

QByteArray BaseHttpDao::post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                             const QVariantMap& header, bool emptyIsError) const
{
    std::shared_ptr<HttpRequest> request;
    // Attempts run from 0 to kRetries, so at most four exchanges with kRetries at 3. A body whose
    // reply timed out may still have arrived, so the service can receive it more than once.
    for (int attempt = 0; attempt <= kRetries; ++attempt) {
        request = createFormRequest(url, header);
        request->setRequestMethod(QStringLiteral("POST"));
        request->setPostBody(body);
        request->addRequestHeader("Content-Type", contentType);
        // Replaces the 20 seconds createFormRequest has just set, so it must follow that call.
        request->setTimeOutSeconds(kPostTimeOutSeconds);
        request->startSynchronous();
        // Asked again only after a time-out (the shared queue's word for one).
        if (!request->failed() || request->errorText() != QLatin1String("timed out"))
            break;
    }
    // The status is tested before failed(), so a failure without a 200 status is reported here;
    // the next check catches an exchange that failed despite a 200.
    if (request->responseStatusCode() != 200) {
        qCWarning(lcSettings) << "service answered" << request->responseStatusCode() << request->errorText();
        throw HttpException(HttpException::kTransportError,
                            QStringLiteral("返回码不是200:%1").arg(request->responseStatusCode()));
    }
    if (request->failed()) {
        qCWarning(lcSettings) << "service exchange failed:" << request->errorText();
        throw HttpException(HttpException::kTransportError,
                            QStringLiteral("错误码:%1;错误信息:%2").arg(request->responseStatusCode()).arg(request->errorText()));
    }
    const QByteArray data = request->responseData();
    if (emptyIsError && data.isEmpty())
        throw HttpException(HttpException::kTransportError, QStringLiteral("返回数据为空"));
    return data;
}

QByteArray BaseHttpDao::doPostThrowHttpExceptionWithUrl(const QString& url, const QByteArray& postData,
                                                        const QVariantMap& header) const
{
    return post(url, postData, "application/octet-stream", header, true);
}

QByteArray BaseHttpDao::doPostThrowHttpExceptionWithUrl(const QString& url, const QVariantMap& postParams,
                                                        const QVariantMap& header) const
{
    return post(url, formBody(postParams), "application/x-www-form-urlencoded", header, false);
}

QByteArray BaseHttpDao::formBody(const QVariantMap& fields)
{
    QStringList pairs;
    // A QVariantMap iterates in key order, so b=2 and a=1 go out as a=1&b=2; an empty map gives an
    // empty body.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs << StringTool::ReToURLStr(it.key()) + u'=' + StringTool::ReToURLStr(it.value().toString());
    return pairs.join(u'&').toUtf8();
}
