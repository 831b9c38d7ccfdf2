/*
 * Logs a user in to the platform with an authorisation code and makes API requests with the token
 * gained. authorize opens a loopback server and shows the login page; the page's return reaches
 * onReturn, exchangeCode trades the code for a token, and tokenReply stores the token, open id and
 * expiry together. getUserInfo and addShareWithParams build their fields with form and send them
 * through apiRequest, which also notices a refused token and has it forgotten. Results reach the
 * caller through the delegate, while the bool answers tell only whether something was started.
 */
#include "share/QQPlatformClient.h"

#include "foundation/JsonReply.h"
#include "platform/Clock.h"
#include "platform/HandedOff.h"
#include "platform/UrlOpener.h"
#include "settings/HttpRequest.h"
#include "settings/ServiceEnvironment.h"
#include "share/LoopbackReturn.h"
#include "share/ShareHosts.h"
#include "share/ShareLog.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

namespace {

// The platform's codes of a token it does not know: invalid (100014), revoked (100015) and failed
// verification (100016).
bool refusesToken(int retCode) { return retCode == 100014 || retCode == 100015 || retCode == 100016; }

// Success is decided by "ret" alone; the HTTP status serves just for the message about an
// unreadable body. An object without "ret" keeps the code -1 and so counts as a failure, though
// its content is still handed on in jsonResponse.
QQApiResponse responseOf(int status, const QByteArray& body)
{
    QQApiResponse response;
    const std::optional<QJsonObject> answer = JsonReply::readObject(body, JsonReply::kSmall, "QQ answer");
    if (!answer) {
        response.errorMsg = QStringLiteral("HTTP %1: no JSON answer").arg(status);
        return response;
    }
    response.jsonResponse = answer->toVariantMap();
    response.retCode = response.jsonResponse.value(QStringLiteral("ret"), -1).toInt();
    response.errorMsg = response.jsonResponse.value(QStringLiteral("msg")).toString();
    return response;
}

} // namespace

QQPlatformClient::QQPlatformClient(const QString& appId, QQPlatformClientDelegate* delegate)
    : m_appId(appId)
    , m_return(new LoopbackReturn(this))
{
    m_delegate.set(delegate);
}

QQPlatformClient::~QQPlatformClient() = default;

// The expiry must lie strictly ahead of the present: a token that runs out at this very
// millisecond is already invalid. A client that never logged in fails at the empty token.
bool QQPlatformClient::isSessionValid() const
{
    return !m_accessToken.isEmpty() && !m_openId.isEmpty() && m_expirationDate.isValid()
        && m_expirationDate.toMSecsSinceEpoch() > platform::Clock::shared()->nowMs();
}

// True means that an outcome will be reported to the delegate, or at least that the page is open;
// false means that the login never began, and then no delegate call follows.
bool QQPlatformClient::authorize(const QStringList& permissions)
{
    if (!ServiceEnvironment::instance()->isNetConnected()) {
        // Started, but it ends at once: the event comes once the caller has its answer.
        QPointer<QQPlatformClient> self(this);
        QMetaObject::invokeMethod(this, platform::handOff([self] {
                                      if (self && self->m_delegate.get())
                                          self->m_delegate.get()->qqDidNotNetWork();
                                  }),
                                  Qt::QueuedConnection);
        return true;
    }
    // The server has to listen before the address is built, since its port and state go into the
    // authorisation page's query.
    if (!m_return->listen([this](const QUrlQuery& query) { onReturn(query); }))
        return false;
    // Kept for exchangeCode: OAuth 2.0 wants the token request to repeat the redirect address of
    // the authorisation request exactly.
    m_redirect = m_return->address();
    m_authorizeUrl = ShareHosts::qq()
        + QStringLiteral("/oauth2.0/authorize?response_type=code&client_id=%1"
                         "&redirect_uri=%2&state=%3&scope=%4&display=pc")
              .arg(ShareHosts::escaped(m_appId), ShareHosts::escaped(m_redirect), m_return->state(),
                   ShareHosts::escaped(permissions.join(QLatin1Char(','))));
    if (!platform::UrlOpener::openInWindow(m_authorizeUrl, QStringLiteral("QQ登录"))) {
        qCWarning(lcShare) << "QQ login: the authorisation page could not be opened";
        // No page will ever come back, so the port is released rather than left waiting.
        m_return->stop();
        return false;
    }
    return true;
}

void QQPlatformClient::onReturn(const QUrlQuery& query)
{
    const QString code = query.queryItemValue(QStringLiteral("code"));
    const QString error = query.queryItemValue(QStringLiteral("error"));
    auto* d = m_delegate.get();
    // A denial by the user and a return with neither code nor error are both reported as cancelled
    // (true). Another error without a code, say "server_error", is a refusal (false).
    if (error == QLatin1String("access_denied") || (code.isEmpty() && error.isEmpty())) {
        if (d)
            d->qqDidNotLogin(true);
    } else if (code.isEmpty()) {
        qCWarning(lcShare) << "QQ login refused:" << error;
        if (d)
            d->qqDidNotLogin(false);
    } else {
        exchangeCode(code);
    }
}

// A code is no login yet: the session starts only once tokenReply has accepted the answer. A
// request that fails on the way is reported as a network problem, an answer without a usable token
// as a failed login.
void QQPlatformClient::exchangeCode(const QString& code)
{
    const auto request = HttpRequest::create(ShareHosts::qq() + QStringLiteral("/oauth2.0/token"));
    request->setIsNeedCheckIP(false);
    request->setRequestMethod(QStringLiteral("POST"));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request->setPostBody(
        QStringLiteral("grant_type=authorization_code&client_id=%1&code=%2&redirect_uri=%3")
            .arg(ShareHosts::escaped(m_appId), ShareHosts::escaped(code), ShareHosts::escaped(m_redirect))
            .toUtf8());
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    QPointer<QQPlatformClient> self(this);
    request->setCompletionHandler([self](HttpRequest& r) {
        if (self)
            self->tokenReply(r.responseStatusCode(), r.responseData());
    });
    request->setFailedHandler([self](HttpRequest& r) {
        qCWarning(lcShare) << "QQ login: the token request failed:" << r.errorText();
        if (self && self->m_delegate.get())
            self->m_delegate.get()->qqDidNotNetWork();
    });
    request->startAsynchronous();
}

void QQPlatformClient::tokenReply(int status, const QByteArray& body)
{
    const QJsonObject json = JsonReply::readObject(body, JsonReply::kSmall, "QQ token answer").value_or(QJsonObject());
    const QString token = json.value(QStringLiteral("access_token")).toString();
    const QString openId = json.value(QStringLiteral("openid")).toString();
    // All three conditions are checked before any member is written, so a refused login leaves an
    // earlier token and its expiry as they were.
    if (status != 200 || token.isEmpty() || openId.isEmpty()) {
        qCWarning(lcShare) << "QQ login: token refused, HTTP" << status << json.value(QStringLiteral("msg")).toString();
        if (auto* d = m_delegate.get())
            d->qqDidNotLogin(false);
        return;
    }
    m_accessToken = token;
    m_openId = openId;
    // Going through QVariant accepts the lifetime as a number or as decimal text. A missing one
    // gives 0, and the session then counts as expired at once.
    const qint64 expiresIn = json.value(QStringLiteral("expires_in")).toVariant().toLongLong();
    // The lifetime is in seconds and the clock in milliseconds: 3600 becomes 3,600,000 ms after
    // now. The product is taken in 64 bits, since a lifetime of 90 days, 7,776,000 s, would
    // overflow 32. isSessionValid compares against the same clock.
    m_expirationDate = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs() + expiresIn * 1000, Qt::UTC);
    qCInfo(lcShare) << "QQ login succeeded";
    if (auto* d = m_delegate.get())
        d->qqDidLogin();
}

// A token the platform no longer knows stays refused: it is forgotten, so the next share asks
// for the login rather than failing again. A newer login made meanwhile is kept.
void QQPlatformClient::tokenRefused(const QString& token)
{
    // With two requests under way on one token, the first refusal clears it and the second no
    // longer matches, so the delegate hears of the refusal once.
    if (token.isEmpty() || token != m_accessToken)
        return;
    m_accessToken.clear();
    m_openId.clear();
    m_expirationDate = QDateTime();
    if (auto* d = m_delegate.get())
        d->qqTokenRefused();
}

// Builds the fields common to the API requests, then adds the given ones in order, leaving out
// empty values. With app id 100, open id A, title "Hi" and no url, the result is
// oauth_consumer_key=100&openid=A&title=Hi. It serves both as a query and as a POST body.
QString QQPlatformClient::form(std::initializer_list<std::pair<const char*, QString>> fields) const
{
    QStringList pairs{QStringLiteral("oauth_consumer_key=") + ShareHosts::escaped(m_appId),
                      QStringLiteral("openid=") + ShareHosts::escaped(m_openId)};
    for (const auto& [name, value] : fields)
        if (!value.isEmpty())
            pairs << QLatin1String(name) + QLatin1Char('=') + ShareHosts::escaped(value);
    return pairs.join(QLatin1Char('&'));
}

bool QQPlatformClient::getUserInfo()
{
    if (m_accessToken.isEmpty())
        return false;
    QPointer<QQPlatformClient> self(this);
    // A GET carries its fields in the address, so the body argument stays empty.
    apiRequest(QStringLiteral("/user/get_user_info?") + form({}), QStringLiteral("GET"), {},
               [self](const QQApiResponse& r) {
                   if (self && self->m_delegate.get())
                       self->m_delegate.get()->getUserInfoResponse(r);
               });
    return true;
}

bool QQPlatformClient::addShareWithParams(const QQAddShareRequest& request)
{
    // The title is the one field that must be there; form drops an empty url, comment or picture
    // address.
    if (m_accessToken.isEmpty() || request.title.isEmpty())
        return false;
    QPointer<QQPlatformClient> self(this);
    apiRequest(
        QStringLiteral("/share/add_share"), QStringLiteral("POST"),
        form(
            {{"title", request.title}, {"url", request.url}, {"comment", request.comment}, {"images", request.images}}),
        [self](const QQApiResponse& r) {
            if (self && self->m_delegate.get())
                self->m_delegate.get()->addShareResponse(r);
        });
    return true;
}

// Sends one request under the current token and calls answer with a response whether the request
// completes or fails. The form is used only for a POST; for another method the fields have to be
// in the path.
void QQPlatformClient::apiRequest(const QString& path, const QString& method, const QString& form, Answer answer)
{
    const auto request = HttpRequest::create(ShareHosts::qq() + path);
    request->setIsNeedCheckIP(false);
    request->setRequestMethod(method);
    request->addRequestHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    if (method == QLatin1String("POST")) {
        request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        request->setPostBody(form.toUtf8());
    }
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    QPointer<QQPlatformClient> self(this);
    // The token is captured as it was when sent. By the time the answer comes, m_accessToken may
    // belong to a newer login, and tokenRefused needs the old one to tell them apart.
    request->setCompletionHandler([self, answer, token = m_accessToken](HttpRequest& r) {
        const QQApiResponse response = responseOf(r.responseStatusCode(), r.responseData());
        // The address is logged only up to the "?", which keeps the user's open id in a GET query
        // out of the log.
        if (response.retCode != 0)
            qCWarning(lcShare) << "QQ request refused:" << r.url().section(QLatin1Char('?'), 0, 0) << response.retCode
                               << response.errorMsg;
        // The token is dropped before the answer is passed on, so inside the response callback the
        // session is already invalid and a new login can be started. A 401 counts as a refusal
        // whatever the body says.
        if (self && (refusesToken(response.retCode) || r.responseStatusCode() == 401))
            self->tokenRefused(token);
        // Called even when the client is gone; the callbacks given by getUserInfo and
        // addShareWithParams check their own pointer.
        answer(response);
    });
    request->setFailedHandler([answer](HttpRequest& r) {
        qCWarning(lcShare) << "QQ request failed:" << r.url().section(QLatin1Char('?'), 0, 0) << r.errorText();
        // Keeps the default code -1, so a network failure looks to the delegate like an unreadable
        // answer, with the request's error text as its message.
        QQApiResponse response;
        response.errorMsg = r.errorText();
        answer(response);
    });
    request->startAsynchronous();
}
