#include "share/ShareAuthStore.h"

#include "platform/SecretStore.h"
#include "settings/ConfigProtocol.h"
#include "share/ShareLog.h"

#include <QStringList>
#include <QVariantMap>

namespace {

const QString kSecretService = QStringLiteral("mubix.share");

QString secretAccount(const QString& key, const QString& field) { return key + QLatin1Char('/') + field; }

} // namespace

ShareAuthStore::ShareAuthStore(const QString& settingsKey, const QString& fieldPrefix)
    : m_key(settingsKey)
    , m_prefix(fieldPrefix)
{
}

void ShareAuthStore::save(const Login& login) const
{
    const auto secrets = platform::SecretStore::instance();
    QVariantMap record;
    bool refreshKept = false;
    if (!login.accessToken.isEmpty()) {
        if (!secrets->store(kSecretService, secretAccount(m_key, field(kAccessTokenKey)), login.accessToken))
            qCWarning(lcShare) << "share login: the token could not be kept";
        // The settings record only says that the token is in the secret store.
        record.insert(field(kAccessTokenKey), true);
        if (login.expirationDate.isValid()) {
            record.insert(field(kExpirationDateKey), login.expirationDate);
            if (!login.userID.isEmpty()) {
                record.insert(field(kUserIDKey), login.userID);
                if (!login.refreshToken.isEmpty()) {
                    refreshKept = secrets->store(kSecretService, secretAccount(m_key, field(kRefreshTokenKey)),
                                                 login.refreshToken);
                    record.insert(field(kRefreshTokenKey), true);
                }
            }
        }
    } else {
        secrets->remove(kSecretService, secretAccount(m_key, field(kAccessTokenKey)));
    }
    if (!refreshKept)
        secrets->remove(kSecretService, secretAccount(m_key, field(kRefreshTokenKey)));
    ConfigProtocol::writeConfig(record, m_key);
}

std::optional<ShareAuthStore::Login> ShareAuthStore::restore() const
{
    const QVariantMap record = ConfigProtocol::LoadConfigValues().value(m_key).toMap();
    Login login;
    login.expirationDate = record.value(field(kExpirationDateKey)).toDateTime();
    login.userID = record.value(field(kUserIDKey)).toString();
    if (!record.value(field(kAccessTokenKey)).toBool() || !login.expirationDate.isValid() ||
        login.userID.isEmpty())
        return std::nullopt;
    login.accessToken = platform::SecretStore::instance()->lookup(kSecretService, secretAccount(m_key, field(kAccessTokenKey)));
    if (login.accessToken.isEmpty())
        return std::nullopt;
    return login;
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
