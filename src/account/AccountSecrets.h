#pragma once

#include <QString>

#include <functional>

// The account's secrets in the platform's secret store: the password saved for a user name and
// the sign token of the logged-in user, which the automatic login at start-up sends instead of
// the password. Neither is ever written to the settings or a log.
//
// Every call goes through the store's queue (platform::SecretQueue), in the order made: a keyring
// that does not answer holds no caller longer than the store's bound, the writes hold none at
// all, and a read sees the writes made before it. The reads block: never on the main thread.
class AccountSecrets {
public:
    AccountSecrets() = delete;

    // Failures to store are logged (without the secret) and otherwise ignored.
    static void storePassword(const QString& userName, const QString& password);
    // The password saved for the name; null when none.
    static QString password(const QString& userName);
    // The same for the main thread: answer gets the password (null when none) later, on the
    // store's thread.
    static void password(const QString& userName, std::function<void(const QString&)> answer);

    static void storeSignToken(const QString& userId, const QString& sign);
    // Removes the sign token saved for the user id; a failure is logged.
    static void forgetSignToken(const QString& userId);
    // The sign token saved for the user id; null when none.
    static QString signToken(const QString& userId);
};
