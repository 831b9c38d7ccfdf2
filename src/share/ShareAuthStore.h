#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The saved login of a share platform under a settings key ("SinaWeiboAuthData"): the expiry
// date and the user id in the main settings, the access and refresh tokens in the secret store,
// never in a settings file. Fields are written in the order token, expiry, user id, refresh
// token, and the first absent one ends the record. A platform may put a prefix of its own before
// the field names ("QQ" gives "QQAccessTokenKey", ...).
class ShareAuthStore {
public:
    struct Login {
        QString accessToken;
        QDateTime expirationDate;
        QString userID;
        QString refreshToken;
    };

    static constexpr const char* kAccessTokenKey = "AccessTokenKey";
    static constexpr const char* kExpirationDateKey = "ExpirationDateKey";
    static constexpr const char* kUserIDKey = "UserIDKey";
    static constexpr const char* kRefreshTokenKey = "refresh_token";

    explicit ShareAuthStore(const QString& settingsKey, const QString& fieldPrefix = QString());

    void save(const Login& login) const;
    // The saved login when token, expiry and user id are all there.
    std::optional<Login> restore() const;
    // The keys the settings record holds now, in order ("AccessTokenKey" standing for the token
    // kept in the secret store).
    QStringList savedKeys() const;

private:
    QString field(const char* name) const { return m_prefix + QLatin1String(name); }

    QString m_key;
    QString m_prefix;
};
