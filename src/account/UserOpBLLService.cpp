// The instance side of the account store: the blocking service clients.
#include "account/UserOpBLL.h"

#include "account/AccountLog.h"
#include "account/AccountLogin.h"
#include "account/UserOpHttpDao.h"
#include "account/UserRightHttpDao.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpException.h"

UserOpBLL::UserOpBLL()
    : m_userOpDao(std::make_unique<UserOpHttpDao>())
    , m_userRightDao(std::make_unique<UserRightHttpDao>())
{
}

UserOpBLL::~UserOpBLL() = default;

QVariantMap UserOpBLL::header() { return {{QStringLiteral("UserAgent"), QStringLiteral("User")}}; }

// The client raises before anything is stored, so a refused login leaves the records alone. The
// user must be stored before the refresh, because refreshUserRight asks for the rights of the
// process-wide user, not of a user passed to it.
NetUserInfo UserOpBLL::loginThrowHttpExceptionWithUserName(const QString& name, const QString& password)
{
    const NetUserInfo user = m_userOpDao->loginThrowHttpExceptionWithUserName(name, password, header());
    AccountLogin::storeLoggedInUser(user);
    refreshUserRight();
    return user;
}

NetUserInfo UserOpBLL::loginThrowHttpExceptionWithUid(const QString& uid, const QString& sign)
{
    const NetUserInfo user = m_userOpDao->loginThrowHttpExceptionWithUid(uid, sign, header());
    AccountLogin::storeLoggedInUser(user);
    return user;
}

void UserOpBLL::refreshUserRight()
{
    const NetUserInfo user = shareUserInfo();
    UserRightInfo rights;
    try {
        rights = m_userRightDao->getUserRightThrowHttpExceptionWithUserInfo(user, header());
    } catch (const HttpException& e) {
        qCWarning(lcAccount) << "rights not fetched, the defaults of VIP type" << user.userVIPType
                             << "apply:" << e.errorCode() << e.reason();
        // The defaults are applied to a copy of the current rights, which replaces the shared ones
        // only at the common store below.
        rights = shareUserRightInfo();
        rights.setDefaultRightWithVipType(qint32(user.userVIPType));
    }
    // Stored before the notification is posted, so an observer that reads shareUserRightInfo gets
    // the new rights.
    setShareUserRightInfo(rights);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("user_got_user_right"));
    // This only ever turns the setting off; regaining the right does not turn it back on here.
    if (!rights.canPlayAndSave)
        ConfigProtocol::setSaveFileWhenBuffered(false);
}

AskForDownLoadRep UserOpBLL::askForDownLoadWithSongInfo(const QList<AskForSongInfo>& songs) const
{
    return m_userRightDao->askForDownLoadWithSongInfo(songs, shareUserInfo(), header());
}
