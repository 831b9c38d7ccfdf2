/*
 * Splits a login between two places: the settings record holds the expiry, the user id and flags
 * for the tokens, while the tokens go to the secret store through its queue. Saving writes the
 * record at once and posts the secrets; restoring checks the record first and posts a lookup only
 * if it is complete.
 */
#include "share/ShareAuthStore.h"

#include "platform/MainThread.h"
#include "platform/SecretQueue.h"
#include "platform/SecretStore.h"
#include "settings/ConfigProtocol.h"
#include "share/ShareLog.h"

#include <QStringList>
#include <QVariantMap>

namespace {

const QString kSecretService = QStringLiteral("mubix.share");

// For the key "QQAuthData" and the prefix "QQ" the access token's account is
// "QQAuthData/QQAccessTokenKey".
QString secretAccount(const QString& key, const QString& field) { return key + QLatin1Char('/') + field; }

} // namespace

ShareAuthStore::ShareAuthStore(const QString& settingsKey, const QString& fieldPrefix)
    : m_key(settingsKey)
    , m_prefix(fieldPrefix)
{
}

void ShareAuthStore::save(const Login& login) const
{
    QVariantMap record;
    const QString tokenAccount = secretAccount(m_key, field(kAccessTokenKey));
    const QString refreshAccount = secretAccount(m_key, field(kRefreshTokenKey));
    QString refreshToken;
    if (!login.accessToken.isEmpty()) {
        // The settings record only says that the token is in the secret store.
        record.insert(field(kAccessTokenKey), true);
        // Each field depends on the one before: a token without a valid expiry leaves just its
        // flag in the record, and restore() then answers with nothing.
        if (login.expirationDate.isValid()) {
            record.insert(field(kExpirationDateKey), login.expirationDate);
            if (!login.userID.isEmpty()) {
                record.insert(field(kUserIDKey), login.userID);
                if (!login.refreshToken.isEmpty()) {
                    refreshToken = login.refreshToken;
                    record.insert(field(kRefreshTokenKey), true);
                }
            }
        }
    }
    // The job runs later, so it captures copies and not the caller's login.
    platform::SecretQueue::post([tokenAccount, refreshAccount, token = login.accessToken,
                                 refreshToken](platform::SecretStore& secrets) {
        if (token.isEmpty())
            secrets.remove(kSecretService, tokenAccount);
        else if (!secrets.store(kSecretService, tokenAccount, token))
            qCWarning(lcShare) << "share login: the token could not be kept";
        // A refresh token that is absent or could not be stored is removed, so that one from an
        // older login does not stay beside the new access token.
        if (refreshToken.isEmpty() || !secrets.store(kSecretService, refreshAccount, refreshToken))
            secrets.remove(kSecretService, refreshAccount);
    });
    ConfigProtocol::writeConfig(record, m_key);
}

void ShareAuthStore::restore(std::function<void(const std::optional<Login>&)> answer) const
{
    const QVariantMap record = ConfigProtocol::LoadConfigValues().value(m_key).toMap();
    Login login;
    login.expirationDate = record.value(field(kExpirationDateKey)).toDateTime();
    login.userID = record.value(field(kUserIDKey)).toString();
    // A missing flag reads as false, so an empty or absent record ends here, with the answer
    // called before restore() returns.
    if (!record.value(field(kAccessTokenKey)).toBool() || !login.expirationDate.isValid() ||
        login.userID.isEmpty())
        return answer(std::nullopt);
    const QString tokenAccount = secretAccount(m_key, field(kAccessTokenKey));
    // The lambda is mutable because it fills in its own copy of the login and moves the answer
    // out.
    platform::SecretQueue::post([tokenAccount, login, answer = std::move(answer)](platform::SecretStore& secrets) mutable {
        login.accessToken = secrets.lookup(kSecretService, tokenAccount);
        if (login.accessToken.isEmpty())
            qCInfo(lcShare) << "share login: the saved token was not read";
        std::optional<Login> restored;
        if (!login.accessToken.isEmpty())
            restored = std::move(login);
        // The lookup runs as a queue job, so the answer is passed over to the main thread.
        platform::performOnMain([answer = std::move(answer), restored = std::move(restored)] { answer(restored); });
    });
}

QStringList ShareAuthStore::savedKeys() const
{
    const QVariantMap record = ConfigProtocol::LoadConfigValues().value(m_key).toMap();
    QStringList keys;
    for (const char* k : {kAccessTokenKey, kExpirationDateKey, kUserIDKey, kRefreshTokenKey})
        if (record.contains(field(k)))
            keys << field(k);
    return keys;
}
