/*
 * Sends one API call over HTTP and turns its answer into delegate events. create() fills the
 * request, and connect() puts the parameters into the query or, for a POST, into the body() it
 * builds as a form or as multipart. The answer comes back in finished(), which reports a refused
 * token first and then either a result or, through failed(), an error.
 */
#include "share/SinaWeiboRequest.h"

#include "foundation/JsonReply.h"
#include "foundation/UIImageUtil.h"
#include "settings/HttpRequest.h"
#include "share/ShareLog.h"

#include <QJsonObject>
#include <QUuid>

namespace {

// Joins the parameters unescaped, so an "&" inside a value would start a new parameter.
// QVariantMap runs in key order: visible=0 and status=hi give "status=hi&visible=0" whatever the
// order of insertion.
QByteArray formOf(const QVariantMap& params)
{
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value().toString();
    return pairs.join(QLatin1Char('&')).toUtf8();
}

QByteArray multipartOf(const QVariantMap& params, const QByteArray& boundary)
{
    QByteArray body;
    // The blank line after the headers separates them from the value. extra continues the
    // Content-Disposition line, which is why the image's text begins with a semicolon before it
    // adds a header of its own.
    const auto part = [&](const QString& name, const QByteArray& value, const QByteArray& extra) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + extra +
                "\r\n\r\n" + value + "\r\n";
    };
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QImage)
            part(it.key(), UIImageUtil::jpegData(it.value().value<QImage>(), 85),
                 "; filename=\"file.jpg\"\r\nContent-Type: image/jpeg");
        else
            part(it.key(), it.value().toString().toUtf8(), {});
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

// The platform's error codes of an expired (21327) and an invalid (21332) access token.
constexpr int kExpiredToken = 21327;
constexpr int kInvalidToken = 21332;

bool hasImage(const QVariantMap& params)
{
    for (const QVariant& v : params)
        if (v.typeId() == QMetaType::QImage)
            return true;
    return false;
}

} // namespace

SinaWeiboRequest::Ptr SinaWeiboRequest::create(const QString& url, const QString& method, const QVariantMap& params,
                                               const QString& accessToken, SinaWeiboRequestDelegate* delegate)
{
    Ptr r(new SinaWeiboRequest);
    r->m_url = url;
    // Upper case lets "post" match the comparison with "POST" in connect().
    r->m_method = method.toUpper();
    r->m_params = params;
    r->m_accessToken = accessToken;
    r->m_delegate.set(delegate);
    return r;
}

QByteArray SinaWeiboRequest::body(QByteArray* contentType) const
{
    if (hasImage(m_params)) {
        // A random boundary of 32 hex digits is practically certain not to occur inside the image
        // bytes.
        const QByteArray boundary = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        if (contentType)
            *contentType = "multipart/form-data; boundary=" + boundary;
        return multipartOf(m_params, boundary);
    }
    if (contentType)
        *contentType = "application/x-www-form-urlencoded";
    return formOf(m_params);
}

void SinaWeiboRequest::connect()
{
    QString address = m_url;
    const bool post = m_method == QLatin1String("POST");
    // Methods other than POST carry their parameters in the query; with no parameters the address
    // gets no "?".
    if (!post) {
        const QByteArray query = formOf(m_params);
        if (!query.isEmpty())
            address += QLatin1Char('?') + QString::fromUtf8(query);
    }
    const auto request = HttpRequest::create(address);
    request->setIsNeedCheckIP(false);
    request->setRequestMethod(m_method);
    // The token rides in a header, never in an address that could reach a log.
    if (!m_accessToken.isEmpty())
        request->addRequestHeader("Authorization", "OAuth2 " + m_accessToken.toUtf8());
    if (post) {
        QByteArray type;
        request->setPostBody(body(&type));
        request->addRequestHeader("Content-Type", type);
    }
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    // The handlers share ownership, so the request lives until its answer even if the caller drops
    // the returned pointer. This needs an object already held by a shared_ptr, which the private
    // constructor and create() ensure.
    auto self = shared_from_this();
    request->setCompletionHandler(
        [self](HttpRequest& r) { self->finished(r.responseStatusCode(), r.responseData()); });
    request->setFailedHandler([self](HttpRequest& r) { self->failed(r.errorText()); });
    request->startAsynchronous();
}

void SinaWeiboRequest::finished(int status, const QByteArray& data)
{
    if (auto* d = m_delegate.get()) {
        d->requestDidReceiveResponse(this);
        d->requestDidReceiveRawData(this, data);
    }
    const std::optional<QJsonObject> answer = JsonReply::readObject(data, JsonReply::kSmall, "microblog answer");
    const QJsonObject object = answer.value_or(QJsonObject());
    const int code = object.value(QStringLiteral("error_code")).toInt();
    // Either sign is enough: HTTP 400 with error_code 21332 counts as well as a bare 401. A body
    // without error_code reads as 0 and matches neither code. The handler runs before the result
    // is delivered, so the client has already forgotten the token when the delegate reacts.
    if ((status == 401 || code == kExpiredToken || code == kInvalidToken) && m_tokenRefused) {
        qCWarning(lcShare) << "microblog refused the access token: HTTP" << status << "code" << code;
        m_tokenRefused(object.value(QStringLiteral("error")).toString());
    }
    if (!answer) {
        failed(QStringLiteral("HTTP %1: no JSON answer").arg(status));
        return;
    }
    // The delegate is fetched again because the earlier callbacks may have replaced or destroyed
    // it. A JSON refusal arrives here too, as a result.
    if (auto* d = m_delegate.get())
        d->requestDidFinishLoadingWithResult(this, answer->toVariantMap());
}

void SinaWeiboRequest::failed(const QString& error)
{
    // m_url lacks the query that connect() adds, so the parameters of a GET stay out of this line.
    qCWarning(lcShare) << "microblog request failed:" << m_url << error;
    if (auto* d = m_delegate.get())
        d->requestDidFailWithError(this, error);
}
