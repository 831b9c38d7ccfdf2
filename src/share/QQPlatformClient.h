#pragma once

#include "share/QQAddShareRequest.h"
#include "share/QQApiResponse.h"
#include "share/QQPlatformClientDelegate.h"
#include "ui/WeakDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class LoopbackReturn;
class QUrl;
class QUrlQuery;

// Our client of the QQ platform, on its OAuth 2 and API calls at the host of ShareHosts::qq().
// The login shows the platform's authorisation page in the window (or the desktop browser),
// which returns to a loopback address checked by a random state; the code it brings is traded
// for a token and the user's open id. API calls carry the token in the "Authorization" header,
// never in an address. Events go to the delegate, held without owning it. Main thread.
class QQPlatformClient : public QObject {
    Q_OBJECT
public:
    QQPlatformClient(const QString& appId, QQPlatformClientDelegate* delegate);
    ~QQPlatformClient() override;

    QString appId() const { return m_appId; }
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString& token) { m_accessToken = token; }
    QDateTime expirationDate() const { return m_expirationDate; }
    void setExpirationDate(const QDateTime& date) { m_expirationDate = date; }
    QString openId() const { return m_openId; }
    void setOpenId(const QString& openId) { m_openId = openId; }

    // A token is held and has not expired.
    bool isSessionValid() const;

    // Starts a login asking for the permissions; the outcome comes back as an event. False when
    // it could not start.
    bool authorize(const QStringList& permissions);
    // The authorisation page of the login under way (tests play the browser).
    QString authorizeUrl() const { return m_authorizeUrl; }

    // Each answers whether the request went out (it needs a login); the reply comes as an event.
    bool getUserInfo();
    bool addShareWithParams(const QQAddShareRequest& request);

    // The login returns to its loopback server, so the client takes no return addresses.
    bool handleOpenURL(const QUrl&) const { return false; }

private:
    using Answer = std::function<void(const QQApiResponse& response)>;

    void onReturn(const QUrlQuery& query);
    void exchangeCode(const QString& code);
    void tokenReply(int status, const QByteArray& body);
    void tokenRefused(const QString& token);
    void apiRequest(const QString& path, const QString& method, const QString& form, Answer answer);
    QString form(std::initializer_list<std::pair<const char*, QString>> fields) const;

    QString m_appId;
    ui::WeakDelegate<QQPlatformClientDelegate> m_delegate;
    LoopbackReturn* m_return;
    QString m_accessToken;
    QDateTime m_expirationDate;
    QString m_openId;
    QString m_redirect;
    QString m_authorizeUrl;
};
