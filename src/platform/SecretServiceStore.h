#pragma once

#include "platform/SecretStore.h"

#include <QtGlobal>

namespace platform {

// Secrets kept by the Secret Service (libsecret) in the default collection, under the
// attributes "service" and "account" of the schema "org.mubix.Password".
//
// A Secret Service that does not answer (hung, or stopped in a debugger) must not hold its
// caller: every call waits at most kAnswerWaitMs of the platform clock, and closeCalls() ends
// the calls under way at once. A call that ends unanswered fails; the secret is never kept
// anywhere else instead.
class SecretServiceStore : public SecretStore {
public:
    static constexpr qint64 kAnswerWaitMs = 5000;

    // Whether a Secret Service owns its name on the session bus now.
    static bool isRunning();

    bool store(const QString& service, const QString& account, const QString& secret) override;
    QString lookup(const QString& service, const QString& account) override;
    bool remove(const QString& service, const QString& account) override;

    // See SecretStore::close() and open().
    static void closeCalls();
    static void openCalls();
};

} // namespace platform
