/*
 * Posts an audio message as a web form and turns the JSON answer into a return address of the
 * app's own scheme. sendReq checks the message and starts the request; its outcome arrives later
 * through returnResponse, which builds the address and gives it to the return handler.
 * handleOpenURL reads such an address back into a response for the delegate, so the two must agree
 * on host, item names and encoding.
 */
#include "share/QQMessageInterface.h"

#include "foundation/JsonReply.h"
#include "settings/HttpRequest.h"
#include "share/ShareHosts.h"
#include "share/ShareLog.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

namespace {

// One test shared by the whole process. While it is empty, isQQInstalled falls back to checking
// the platform's host.
std::function<bool(int)>& installedTest()
{
    static std::function<bool(int)> test;
    return test;
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QQMessageInterface::QQMessageInterface(const QString& appId)
    : m_appId(appId)
{
}

bool QQMessageInterface::isQQInstalled(int kind)
{
    if (installedTest())
        return installedTest()(kind);
    return isWebAddress(ShareHosts::qq());
}

// An empty function removes the replacement and brings the host check back.
void QQMessageInterface::setInstalledTest(std::function<bool(int kind)> test) { installedTest() = std::move(test); }

// The checks run in a fixed order, app id, then QQ, then content, and the first that fails decides
// the code; nothing is sent in that case. Sent means only that the request was started: a refusal
// by the platform or a network failure comes later, as a result in the return address.
int QQMessageInterface::sendReq(const QQAudioMessage& message)
{
    if (m_appId.isEmpty())
        return AppNotRegistered;
    if (!isQQInstalled(0))
        return QQNotInstalled;
    if (!isWebAddress(message.url) || message.title.isEmpty())
        return MessageContentInvalid;
    const auto request = HttpRequest::create(ShareHosts::qq() + QStringLiteral("/message/send"));
    request->setIsNeedCheckIP(false);
    request->setRequestMethod(QStringLiteral("POST"));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    // All five values are filled in by one arg call. Chained calls would search the text already
    // inserted, and an escaped value holding "%2" followed by a digit or letter could be taken for
    // a placeholder.
    request->setPostBody(QStringLiteral("appid=%1&type=audio&url=%2&title=%3&description=%4&preview=%5")
                             .arg(ShareHosts::escaped(m_appId), ShareHosts::escaped(message.url),
                                  ShareHosts::escaped(message.title), ShareHosts::escaped(message.description),
                                  ShareHosts::escaped(QString::fromLatin1(message.previewImageData.toBase64())))
                             .toUtf8());
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    // The interface may be destroyed before the answer comes; the handlers then still log but call
    // nothing.
    QPointer<QQMessageInterface> self(this);
    request->setCompletionHandler([self](HttpRequest& r) {
        const QJsonObject json =
            JsonReply::readObject(r.responseData(), JsonReply::kSmall, "QQ message answer").value_or(QJsonObject());
        // Only a JSON text counts as a result. A number, a missing field or an unreadable body
        // reads as empty and is passed on as "-1".
        const QString result = json.value(QStringLiteral("result")).toString();
        if (result.isEmpty())
            qCWarning(lcShare) << "QQ message: no answer, HTTP" << r.responseStatusCode();
        if (self)
            self->returnResponse(result.isEmpty() ? QStringLiteral("-1") : result,
                                 json.value(QStringLiteral("errorDescription")).toString());
    });
    request->setFailedHandler([self](HttpRequest& r) {
        qCWarning(lcShare) << "QQ message: the request failed:" << r.errorText();
        if (self)
            self->returnResponse(QStringLiteral("-1"), r.errorText());
    });
    request->startAsynchronous();
    return Sent;
}

void QQMessageInterface::returnResponse(const QString& result, const QString& errorDescription)
{
    QUrl url(returnScheme() + QStringLiteral("://response_from_qq"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), QString::number(QQMessageResponse::kSendMessageToQQ));
    // Values go percent-encoded, so "&" or "=" in a description cannot split the query.
    query.addQueryItem(QStringLiteral("result"), QString::fromLatin1(QUrl::toPercentEncoding(result)));
    query.addQueryItem(QStringLiteral("error_description"),
                       QString::fromLatin1(QUrl::toPercentEncoding(errorDescription)));
    url.setQuery(query);
    if (m_returnHandler)
        m_returnHandler(url);
}

bool QQMessageInterface::handleOpenURL(const QUrl& url, QQMessageResponseDelegate* receiver) const
{
    // An address of another app id or host is left alone, so the caller can offer it to other
    // readers.
    if (url.scheme() != returnScheme() || url.host() != QLatin1String("response_from_qq"))
        return false;
    const QUrlQuery query(url);
    QQMessageResponse response;
    response.kind = query.queryItemValue(QStringLiteral("kind")).toInt();
    // Full decoding undoes the encoding of returnResponse: a description "a&b" travels as "a%26b"
    // and is read as "a&b" again.
    response.result = query.queryItemValue(QStringLiteral("result"), QUrl::FullyDecoded);
    response.errorDescription = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
    // The address counts as handled even when there is no receiver to tell.
    if (receiver)
        receiver->onResp(response);
    return true;
}
