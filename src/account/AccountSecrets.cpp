/*
 * Keeps passwords by user name and sign tokens by user id, under two separate service names of the
 * secret store. Writes are posted to the store's queue and return at once, while lookup runs a job
 * there and waits for its result. An empty name or id is turned away before the queue is touched.
 */
#include "account/AccountSecrets.h"

#include "account/AccountLog.h"
#include "platform/SecretQueue.h"
#include "platform/SecretStore.h"

namespace {

const QString kPasswordService = QStringLiteral("mubixHD password");
const QString kSignService = QStringLiteral("mubixHD sign token");

QString lookup(const QString& service, const QString& account)
{
    // Stays null unless the job assigns it, which callers read as no secret saved.
    QString found;
    platform::SecretQueue::run(
        [&found, service, account](platform::SecretStore& store) { found = store.lookup(service, account); });
    return found;
}

} // namespace

void AccountSecrets::storePassword(const QString& userName, const QString& password)
{
    // Only a null password is skipped; an empty one that is not null is still stored.
    if (userName.isEmpty() || password.isNull())
        return;
    // Name and password are captured by value, because the job may run after the caller has
    // returned.
    platform::SecretQueue::post([userName, password](platform::SecretStore& store) {
        if (!store.store(kPasswordService, userName, password))
            qCWarning(lcAccount) << "password of" << userName << "not saved";
    });
}

QString AccountSecrets::password(const QString& userName)
{
    return userName.isEmpty() ? QString() : lookup(kPasswordService, userName);
}

void AccountSecrets::password(const QString& userName, std::function<void(const QString&)> answer)
{
    // For an empty name the answer comes at once on the calling thread, before this method
    // returns, so a callback must cope with both threads.
    if (userName.isEmpty())
        return answer(QString());
    platform::SecretQueue::post([userName, answer = std::move(answer)](platform::SecretStore& store) {
        answer(store.lookup(kPasswordService, userName));
    });
}

void AccountSecrets::storeSignToken(const QString& userId, const QString& sign)
{
    if (userId.isEmpty())
        return;
    platform::SecretQueue::post([userId, sign](platform::SecretStore& store) {
        // An empty token removes the saved one, so that a login without a token does not leave an
        // older token behind for the same user.
        const bool kept = sign.isEmpty() ? store.remove(kSignService, userId) : store.store(kSignService, userId, sign);
        if (!kept)
            qCWarning(lcAccount) << "sign token of user" << userId << "not saved";
    });
}

void AccountSecrets::forgetSignToken(const QString& userId)
{
    if (userId.isEmpty())
        return;
    platform::SecretQueue::post([userId](platform::SecretStore& store) {
        if (!store.remove(kSignService, userId))
            qCWarning(lcAccount) << "sign token of user" << userId << "not removed";
    });
}

QString AccountSecrets::signToken(const QString& userId)
{
    return userId.isEmpty() ? QString() : lookup(kSignService, userId);
}
