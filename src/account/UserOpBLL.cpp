/*
 * Keeps the process-wide user record, the rights record and the pending login name in one
 * mutex-guarded store, and saves and loads user records as property lists in the documents folder.
 * Getters hand out copies and setters change the stored objects under the lock. The mutex is not
 * recursive, so code that holds it reads the store's fields directly and must not call the
 * getters. The functions registered with the settings and the statistics ask the store anew at
 * each call.
 */
#include "account/UserOpBLL.h"

#include "account/AccountLog.h"
#include "foundation/fileengine.h"
#include "platform/PropertyList.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/StatisticUser.h"

#include <QFileInfo>

#include <mutex>

namespace {

struct Store {
    std::mutex mutex;
    NetUserInfo user;
    UserRightInfo rights;
    QString loginName;
};

// Created on first use and not deleted, so reply threads still running at exit find the mutex and
// the records alive.
Store& store()
{
    static auto* s = new Store;
    return *s;
}

// The file's path in the documents folder; null for a name that is not a plain file name.
QString documentFile(const QString& fileName)
{
    // The name is simply appended to the folder path, so "../x.plist" and "a/b" give null, while
    // "a..b" passes as a plain name.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String("..")
        || fileName == QLatin1String(".")) {
        qCWarning(lcAccount) << "refused user record file name" << fileName;
        return {};
    }
    return fileengine::GetDocumentPath() + u'/' + fileName;
}

} // namespace

NetUserInfo UserOpBLL::shareUserInfo()
{
    std::lock_guard lock(store().mutex);
    return store().user;
}

void UserOpBLL::copyToShareUserInfo(const NetUserInfo& record)
{
    std::lock_guard lock(store().mutex);
    store().user.copyFromUserInfo(record);
}

void UserOpBLL::reSetShareUserInfo()
{
    std::lock_guard lock(store().mutex);
    store().user.reSet();
}

UserRightInfo UserOpBLL::shareUserRightInfo()
{
    std::lock_guard lock(store().mutex);
    return store().rights;
}

void UserOpBLL::setShareUserRightInfo(const UserRightInfo& rights)
{
    std::lock_guard lock(store().mutex);
    store().rights.copyFromInfo(rights);
}

void UserOpBLL::SetOnLoginUserName(const QString& name)
{
    std::lock_guard lock(store().mutex);
    store().loginName = name;
}

QString UserOpBLL::OnLoginUserName()
{
    std::lock_guard lock(store().mutex);
    return store().loginName;
}

bool UserOpBLL::saveUserInfo(const NetUserInfo& record, const QString& fileName)
{
    const QString path = documentFile(fileName);
    if (path.isNull())
        return false;
    QString error;
    // The record holds the user's e-mail and name: readable by its owner only.
    if (!platform::PropertyList::write(path, record.transformToDictionay(), &error,
                                       platform::KeptFile::Access::OwnerOnly)) {
        qCWarning(lcAccount) << "user record not saved:" << path << error;
        return false;
    }
    return true;
}

std::optional<NetUserInfo> UserOpBLL::getUserInfoFrompListFile(const QString& fileName)
{
    const QString path = documentFile(fileName);
    if (path.isNull() || !QFileInfo::exists(path))
        return std::nullopt;
    const QVariant value = platform::PropertyList::read(path);
    // Anything but a dictionary at the top level, such as a list, counts as no saved record.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return NetUserInfo::getUserInfoWithDictionary(value.toMap());
}

QString UserOpBLL::signedInUserName()
{
    std::lock_guard lock(store().mutex);
    // The test is for null, not for empty: a login name set to "" still wins over the stored
    // user's name, and only a null one lets the record answer.
    if (!store().loginName.isNull())
        return store().loginName;
    return store().user.isLogin() ? store().user.userName : QString();
}

void UserOpBLL::installServiceSources()
{
    ServiceEnvironment::setLoginUserNameSource([] { return signedInUserName(); });
    ConfigProtocol::setLoggedInUserIdSource([] { return shareUserInfo().userID; });
    ServiceEnvironment::setAccountSources(
        [] {
            const NetUserInfo user = shareUserInfo();
            return user.isLogin() ? user.userID : QString();
        },
        [] { return quint32(shareUserInfo().userCloudCount()); });
    // The reports see the user record, not the settings, which keep the last user after a
    // log-out and call every login automatic.
    StatisticUser::setSource([] {
        // One copy answers for all the fields, so a login on another thread cannot pair one user's
        // id with another's VIP type.
        const NetUserInfo user = shareUserInfo();
        StatisticUser seen;
        seen.isLogin = user.isLogin();
        if (seen.isLogin)
            seen.userID = user.userID;
        seen.isAutoLogin = user.isAutoLogin;
        seen.vipType = user.userVIPType;
        return seen;
    });
}

void UserOpBLL::reset()
{
    std::lock_guard lock(store().mutex);
    // Whole new records are assigned, so the result does not depend on which fields reSet or
    // copyFromInfo covers.
    store().user = NetUserInfo();
    store().rights = UserRightInfo();
    store().loginName = QString();
}
