/*
 * Keeps secrets in a property list that maps each service to a dictionary of accounts. Nothing is
 * cached: store and remove load the whole file, change the maps and save them all back, and lookup
 * loads it afresh. The three hold m_mutex throughout, so two threads sharing an object cannot
 * overwrite each other's change. load and save take no lock themselves and rely on the caller
 * holding it.
 */
#include "platform/FileSecretStore.h"

#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/PlatformLog.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

FileSecretStore::FileSecretStore()
    : FileSecretStore(AppHome::libraryPath() + QStringLiteral("/secrets.plist"))
{
}

FileSecretStore::FileSecretStore(const QString& path) : m_path(path) {}

// The file holds one dictionary per service, of secrets by account.
bool FileSecretStore::store(const QString& service, const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    QVariantMap entries = load();
    // toMap() gives a copy, empty for a new service, so the changed dictionary has to be inserted
    // again.
    QVariantMap accounts = entries.value(service).toMap();
    accounts.insert(account, secret);
    entries.insert(service, accounts);
    return save(entries);
}

QString FileSecretStore::lookup(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const QVariant value = load().value(service).toMap().value(account);
    return value.isValid() ? value.toString() : QString();
}

bool FileSecretStore::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    QVariantMap entries = load();
    QVariantMap accounts = entries.value(service).toMap();
    // An account that is not there counts as removed, and the file is left unwritten.
    if (accounts.remove(account) == 0)
        return true;
    // The last account takes its service's entry with it, so no empty dictionaries pile up.
    if (accounts.isEmpty())
        entries.remove(service);
    else
        entries.insert(service, accounts);
    return save(entries);
}

QVariantMap FileSecretStore::load() const
{
    // Before the first store there is no file; that is no fault and logs nothing.
    if (!QFileInfo::exists(m_path))
        return {};
    QString error;
    const QVariant value = PropertyList::read(m_path, &error);
    if (!value.isValid())
        qCWarning(lcPlatform) << "secret file unreadable:" << m_path << error;
    return value.toMap();
}

bool FileSecretStore::save(const QVariantMap& entries) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The temporary file gets the owner-only mode before a secret is written into it.
    return KeptFile::write(m_path, PropertyList::serialize(entries), nullptr, KeptFile::Access::OwnerOnly);
}

} // namespace platform
