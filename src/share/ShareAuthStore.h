#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The saved login of a share platform under a settings key ("SinaWeiboAuthData"): the expiry
// date and the user id in the main settings, the access and refresh tokens in the secret store,
// never in a settings file. Fields are written in the order token, expiry, user id, refresh
// token, and the first absent one ends the record. A platform may put a prefix of its own before
// the field names ("QQ" gives "QQAccessTokenKey", ...).
//
// The secret store's calls go through its queue (platform::SecretQueue), in the order made: a
// keyring that does not answer holds neither the window nor the quit, and a restore sees every
// save made before it.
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

    // Writes the settings record now and hands the tokens to the secret store.
    void save(const Login& login) const;
    // The saved login when token, expiry and user id are all there: answer gets it on the main
    // thread, at once when the settings record lacks one of them, else once the secret store
    // gave the token (nothing when the store has none or could not answer).
    void restore(std::function<void(const std::optional<Login>&)> answer) const;
    // The keys the settings record holds now, in order ("AccessTokenKey" standing for the token
    // kept in the secret store).
    QStringList savedKeys() const;

private:
    QString field(const char* name) const { return m_prefix + QLatin1String(name); }

    QString m_key;
    QString m_prefix;
};
