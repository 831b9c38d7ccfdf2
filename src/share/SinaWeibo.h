#pragma once

#include "share/SinaWeiboDelegate.h"
#include "share/SinaWeiboRequest.h"
#include "ui/WeakDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class LoopbackReturn;
class QUrlQuery;

// Our client of the microblog platform, on the platform's documented HTTP calls at the host of
// ShareHosts::weibo(). The login shows the platform's authorisation page in the window (in the
// desktop browser when no web view can); the page returns to a one-shot server on a loopback
// port (the redirect address), whose code the client trades for an access token. The "state"
// value of the return must be the one sent, so no other page can log the user in. Events go to
// the delegate on the main thread.
class SinaWeibo : public QObject {
    Q_OBJECT
public:
    SinaWeibo(const QString& appKey, const QString& appSecret, const QString& redirectUri, SinaWeiboDelegate* delegate);
    ~SinaWeibo() override;

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString& token) { m_accessToken = token; }
    QDateTime expirationDate() const { return m_expirationDate; }
    void setExpirationDate(const QDateTime& date) { m_expirationDate = date; }
    QString userID() const { return m_userID; }
    void setUserID(const QString& id) { m_userID = id; }
    QString refreshToken() const { return m_refreshToken; }

    // A token is held, has not expired and was not refused by the platform.
    bool isAuthValid() const;
    bool isLoggedIn() const { return !m_accessToken.isEmpty(); }

    // Starts the login on the authorisation page; the outcome comes back as an event.
    void logIn();
    void logOut();
    // The address of the authorisation page of the login under way (tests play the browser).
    QString authorizeUrl() const { return m_authorizeUrl; }

    // path is relative to the platform's API ("statuses/update.json").
    SinaWeiboRequest::Ptr requestWithURL(const QString& path, const QVariantMap& params, const QString& httpMethod,
                                         SinaWeiboRequestDelegate* delegate);
    static QString apiBase();

private:
    void onReturn(const QUrlQuery& query);
    void exchangeCode(const QString& code);
    void tokenReply(int status, const QByteArray& body);
    void failLogin(const QString& error);
    void tokenRefused(const QString& token, const QString& error);

    QString m_appKey;
    QString m_appSecret;
    QString m_redirectUri;
    ui::WeakDelegate<SinaWeiboDelegate> m_delegate;
    QString m_accessToken;
    QDateTime m_expirationDate;
    QString m_userID;
    QString m_refreshToken;
    LoopbackReturn* m_return;
    QString m_loopbackRedirect;
    QString m_authorizeUrl;
};
