#pragma once

#include "platform/SecretStore.h"

namespace platform {

// Secrets kept by the Secret Service (libsecret) in the default collection, under the
// attributes "service" and "account" of the schema "org.mubix.Password".
class SecretServiceStore : public SecretStore {
public:
    // Whether a Secret Service owns its name on the session bus now.
    static bool isRunning();

    bool store(const QString& service, const QString& account, const QString& secret) override;
    QString lookup(const QString& service, const QString& account) override;
    bool remove(const QString& service, const QString& account) override;
};

} // namespace platform
