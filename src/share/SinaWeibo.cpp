/*
 * Logs a user in to the microblog platform by the OAuth 2 code flow and makes API requests with
 * the token won. logIn() starts the loopback server and opens the authorisation page, onReturn()
 * takes the page's answer, exchangeCode() trades the code, and tokenReply() stores the login
 * before the delegate hears. Errors on that path meet in failLogin(). requestWithURL() ties a
 * request to the token it carries, so that tokenRefused() can match a refusal to it.
 */
#include "share/SinaWeibo.h"

#include "foundation/JsonReply.h"
#include "platform/Clock.h"
#include "platform/UrlOpener.h"
#include "settings/HttpRequest.h"
#include "share/ShareHosts.h"
#include "share/LoopbackReturn.h"
#include "share/ShareLog.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

SinaWeibo::SinaWeibo(const QString& appKey, const QString& appSecret, const QString& redirectUri,
                     SinaWeiboDelegate* delegate)
    : m_appKey(appKey)
    , m_appSecret(appSecret)
    , m_redirectUri(redirectUri)
    , m_return(new LoopbackReturn(this))
{
    m_delegate.set(delegate);
}

SinaWeibo::~SinaWeibo() = default;

QString SinaWeibo::apiBase() { return ShareHosts::weibo() + QStringLiteral("/2/"); }

bool SinaWeibo::isAuthValid() const
{
    // The expiry must lie strictly after the present time. A token set without a date is not
    // valid, though isLoggedIn() is true for it.
    return isLoggedIn() && m_expirationDate.isValid() &&
           m_expirationDate.toMSecsSinceEpoch() > platform::Clock::shared()->nowMs();
}

void SinaWeibo::logIn()
{
    // Listening comes first: the redirect address and the state value are then asked of m_return,
    // and the page needs a server to return to.
    if (!m_return->listen([this](const QUrlQuery& query) { onReturn(query); })) {
        failLogin(QStringLiteral("no loopback port for the return"));
        return;
    }
    // The configured redirect names the scheme; the loopback server is where it returns.
    m_loopbackRedirect = m_return->address(m_redirectUri.isEmpty() ? QStringLiteral("http://") : m_redirectUri);
    // The three-argument arg() fills the markers in one pass. Chained calls would search the
    // inserted text again, and an escaped address such as "http%3A%2F%2F" holds %3 and %2, which
    // would be taken for markers.
    m_authorizeUrl = ShareHosts::weibo()
        + QStringLiteral("/oauth2/authorize?client_id=%1&redirect_uri=%2"
                         "&response_type=code&state=%3&display=client")
              .arg(ShareHosts::escaped(m_appKey), ShareHosts::escaped(m_loopbackRedirect), m_return->state());
    if (!platform::UrlOpener::openInWindow(m_authorizeUrl, QStringLiteral("微博登录")))
        failLogin(QStringLiteral("the authorisation page could not be opened"));
}

void SinaWeibo::logOut()
{
    m_accessToken.clear();
    m_expirationDate = QDateTime();
    m_userID.clear();
    m_refreshToken.clear();
    if (auto* d = m_delegate.get())
        d->sinaweiboDidLogOut(this);
}

void SinaWeibo::onReturn(const QUrlQuery& query)
{
    const QString code = query.queryItemValue(QStringLiteral("code"));
    const QString error = query.queryItemValue(QStringLiteral("error"));
    // A return with neither code nor error also counts as a cancel. So "error=access_denied"
    // cancels, "error=server_error" fails with that text, and "code=abc" goes on to the exchange.
    if (error == QLatin1String("access_denied") || (code.isEmpty() && error.isEmpty())) {
        if (auto* d = m_delegate.get())
            d->sinaweiboLogInDidCancel(this);
        return;
    }
    if (code.isEmpty()) {
        failLogin(error);
        return;
    }
    exchangeCode(code);
}

void SinaWeibo::exchangeCode(const QString& code)
{
    const auto request = HttpRequest::create(ShareHosts::weibo() + QStringLiteral("/oauth2/access_token"));
    request->setIsNeedCheckIP(false);
    request->setRequestMethod(QStringLiteral("POST"));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    // OAuth 2 has the server compare this redirect with the one the authorisation page was given,
    // so logIn() keeps it in m_loopbackRedirect.
    request->setPostBody(QStringLiteral("client_id=%1&client_secret=%2&grant_type=authorization_code&code=%3"
                                        "&redirect_uri=%4")
                             .arg(ShareHosts::escaped(m_appKey), ShareHosts::escaped(m_appSecret),
                                  ShareHosts::escaped(code), ShareHosts::escaped(m_loopbackRedirect))
                             .toUtf8());
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    QPointer<SinaWeibo> self(this);
    request->setCompletionHandler([self](HttpRequest& r) {
        if (self)
            self->tokenReply(r.responseStatusCode(), r.responseData());
    });
    request->setFailedHandler([self](HttpRequest& r) {
        if (self)
            self->failLogin(r.errorText());
    });
    request->startAsynchronous();
}

void SinaWeibo::tokenReply(int status, const QByteArray& body)
{
    // An unreadable body becomes an empty object and is refused like a missing token; an earlier
    // login is then left untouched.
    const QJsonObject json =
        JsonReply::readObject(body, JsonReply::kSmall, "microblog token answer").value_or(QJsonObject());
    const QString token = json.value(QStringLiteral("access_token")).toString();
    if (status != 200 || token.isEmpty()) {
        failLogin(QStringLiteral("token refused (HTTP %1): %2").arg(status).arg(json.value(QStringLiteral("error")).toString()));
        return;
    }
    m_accessToken = token;
    // expires_in counts seconds, the clock milliseconds: at clock 1,000,000 an expires_in of 3600
    // gives 4,600,000. A missing value gives 0, so isAuthValid() is false from the start.
    const qint64 expiresIn = json.value(QStringLiteral("expires_in")).toVariant().toLongLong();
    m_expirationDate = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs() + expiresIn * 1000, Qt::UTC);
    m_userID = json.value(QStringLiteral("uid")).toVariant().toString();
    m_refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    qCInfo(lcShare) << "microblog login succeeded";
    if (auto* d = m_delegate.get())
        d->sinaweiboDidLogIn(this);
}

void SinaWeibo::failLogin(const QString& error)
{
    qCWarning(lcShare) << "microblog login failed:" << error;
    m_return->stop();
    if (auto* d = m_delegate.get())
        d->sinaweiboLogInDidFailWithError(this, error);
}

// A token the platform no longer knows stays refused until the user logs in again: it is
// forgotten, so the next share asks for the login rather than failing again. A newer login
// made while the request was under way is kept.
void SinaWeibo::tokenRefused(const QString& token, const QString& error)
{
    // A request made while logged out carries an empty token, which would equal an empty
    // m_accessToken and report the loss of a login nobody held.
    if (token.isEmpty() || token != m_accessToken)
        return;
    m_accessToken.clear();
    m_expirationDate = QDateTime();
    m_userID.clear();
    m_refreshToken.clear();
    if (auto* d = m_delegate.get())
        d->sinaweiboAccessTokenInvalidOrExpired(this, error);
}

SinaWeiboRequest::Ptr SinaWeibo::requestWithURL(const QString& path, const QVariantMap& params,
                                                const QString& httpMethod, SinaWeiboRequestDelegate* delegate)
{
    auto request = SinaWeiboRequest::create(apiBase() + path, httpMethod, params, m_accessToken, delegate);
    QPointer<SinaWeibo> self(this);
    // The token is copied now, since m_accessToken may be another one by the time a refusal
    // arrives.
    request->setTokenRefusedHandler([self, token = m_accessToken](const QString& error) {
        if (self)
            self->tokenRefused(token, error);
    });
    request->connect();
    return request;
}
