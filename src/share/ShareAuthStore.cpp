#include "share/ShareAuthStore.h"

#include "platform/SecretStore.h"
#include "settings/ConfigProtocol.h"
#include "share/ShareLog.h"

#include <QStringList>
#include <QVariantMap>

namespace {

const QString kSecretService = QStringLiteral("mubix.share");

QString secretAccount(const QString& key, const char* field) { return key + QLatin1Char('/') + QLatin1String(field); }

} // namespace

ShareAuthStore::ShareAuthStore(const QString& settingsKey)
    : m_key(settingsKey)
{
}

void ShareAuthStore::save(const Login& login) const
{
    const auto secrets = platform::SecretStore::instance();
    QVariantMap record;
    bool refreshKept = false;
    if (!login.accessToken.isEmpty()) {
        if (!secrets->store(kSecretService, secretAccount(m_key, kAccessTokenKey), login.accessToken))
            qCWarning(lcShare) << "share login: the token could not be kept";
        // The settings record only says that the token is in the secret store.
        record.insert(QLatin1String(kAccessTokenKey), true);
        if (login.expirationDate.isValid()) {
            record.insert(QLatin1String(kExpirationDateKey), login.expirationDate);
            if (!login.userID.isEmpty()) {
                record.insert(QLatin1String(kUserIDKey), login.userID);
                if (!login.refreshToken.isEmpty()) {
                    refreshKept = secrets->store(kSecretService, secretAccount(m_key, kRefreshTokenKey),
                                                 login.refreshToken);
                    record.insert(QLatin1String(kRefreshTokenKey), true);
                }
            }
        }
    } else {
        secrets->remove(kSecretService, secretAccount(m_key, kAccessTokenKey));
    }
    if (!refreshKept)
        secrets->remove(kSecretService, secretAccount(m_key, kRefreshTokenKey));
    ConfigProtocol::writeConfig(record, m_key);
}

std::optional<ShareAuthStore::Login> ShareAuthStore::restore() const
{
    const QVariantMap record = ConfigProtocol::LoadConfigValues().value(m_key).toMap();
    Login login;
    login.expirationDate = record.value(QLatin1String(kExpirationDateKey)).toDateTime();
    login.userID = record.value(QLatin1String(kUserIDKey)).toString();
    if (!record.value(QLatin1String(kAccessTokenKey)).toBool() || !login.expirationDate.isValid() ||
        login.userID.isEmpty())
        return std::nullopt;
    login.accessToken = platform::SecretStore::instance()->lookup(kSecretService, secretAccount(m_key, kAccessTokenKey));
    if (login.accessToken.isEmpty())
        return std::nullopt;
    return login;
}

QStringList ShareAuthStore::savedKeys() const
{
    const QVariantMap record = ConfigProtocol::LoadConfigValues().value(m_key).toMap();
    QStringList keys;
    for (const char* k : {kAccessTokenKey, kExpirationDateKey, kUserIDKey, kRefreshTokenKey})
        if (record.contains(QLatin1String(k)))
            keys << QLatin1String(k);
    return keys;
}
