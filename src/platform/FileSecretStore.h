#pragma once

#include "platform/SecretStore.h"

#include <QVariantMap>

#include <mutex>

namespace platform {

// Secrets in one property-list file, "secrets.plist" in the Library folder (or the file given),
// readable and writable by the owner only (0600). Each write replaces the whole file atomically
// and sets its mode before any secret is in it.
class FileSecretStore : public SecretStore {
public:
    FileSecretStore();
    explicit FileSecretStore(const QString& path);

    bool store(const QString& service, const QString& account, const QString& secret) override;
    QString lookup(const QString& service, const QString& account) override;
    bool remove(const QString& service, const QString& account) override;

    QString path() const { return m_path; }

private:
    QVariantMap load() const;
    bool save(const QVariantMap& entries) const;

    QString m_path;
    std::mutex m_mutex;
};

} // namespace platform
