#include "account/AccountSecrets.h"

#include "account/AccountLog.h"
#include "platform/SecretStore.h"

namespace {

const QString kPasswordService = QStringLiteral("mubixHD password");
const QString kSignService = QStringLiteral("mubixHD sign token");

} // namespace

void AccountSecrets::storePassword(const QString& userName, const QString& password)
{
    if (userName.isEmpty() || password.isNull())
        return;
    if (!platform::SecretStore::instance()->store(kPasswordService, userName, password))
        qCWarning(lcAccount) << "password of" << userName << "not saved";
}

QString AccountSecrets::password(const QString& userName)
{
    return userName.isEmpty() ? QString() : platform::SecretStore::instance()->lookup(kPasswordService, userName);
}

void AccountSecrets::storeSignToken(const QString& userId, const QString& sign)
{
    if (userId.isEmpty())
        return;
    const auto store = platform::SecretStore::instance();
    const bool kept = sign.isEmpty() ? store->remove(kSignService, userId) : store->store(kSignService, userId, sign);
    if (!kept)
        qCWarning(lcAccount) << "sign token of user" << userId << "not saved";
}

void AccountSecrets::forgetSignToken(const QString& userId)
{
    if (userId.isEmpty())
        return;
    if (!platform::SecretStore::instance()->remove(kSignService, userId))
        qCWarning(lcAccount) << "sign token of user" << userId << "not removed";
}

QString AccountSecrets::signToken(const QString& userId)
{
    return userId.isEmpty() ? QString() : platform::SecretStore::instance()->lookup(kSignService, userId);
}
