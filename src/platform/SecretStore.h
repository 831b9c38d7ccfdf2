#pragma once

#include <QString>

#include <memory>

namespace platform {

// Where the application keeps secrets such as the saved password: the Secret Service of the
// session bus when one runs there, else a file of mode 0600 in the private (Library) folder.
// Secrets are looked up by a service name and an account name. Secret values never reach a log.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Stores (or replaces) the secret; false when it could not be kept.
    virtual bool store(const QString& service, const QString& account, const QString& secret) = 0;
    // The secret kept for the pair; a null text when there is none.
    virtual QString lookup(const QString& service, const QString& account) = 0;
    // Forgets the secret; true when none is kept afterwards.
    virtual bool remove(const QString& service, const QString& account) = 0;

    // The store in use: chosen on first use (the Secret Service when its name is owned on the
    // session bus, else the file).
    static std::shared_ptr<SecretStore> instance();
    // Tests install their own store; nullptr chooses again on the next use.
    static void setInstance(std::shared_ptr<SecretStore> store);

    // The application's end: calls waiting for the Secret Service end now, unanswered, and later
    // ones fail at once until open(), so that no thread the end joins waits on a keyring that
    // does not answer. A store kept in a file answers as before.
    static void close();
    static void open();
};

} // namespace platform
