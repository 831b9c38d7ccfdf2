/*
 * Applies the effects of a login's outcome: it writes the user's settings, hands the sign token to
 * the secret store, starts or ends the cloud list sync, handles the head image and posts the
 * notices. The methods are independent steps that the caller puts in order; rememberUser chains
 * three of them. The class keeps no state of its own.
 */
#include "account/LoginOutcome.h"

#include "account/AccountSecrets.h"
#include "cloud/CloudMusicMenguData.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigProtocol.h"

const QString LoginOutcome::kLoginSuccess = QStringLiteral("nofication_for_hdloginsuccess");
const QString LoginOutcome::kLoginFail = QStringLiteral("nofication_for_hdloginsfail");
const QString LoginOutcome::kRegisterFail = QStringLiteral("nofication_for_hdRegistefail");
const QString LoginOutcome::kLoginning = QStringLiteral("nofication_for_hdloginning");
const QString LoginOutcome::kLoginError = QStringLiteral("login_erron_message");
const QString LoginOutcome::kUserLogin = QStringLiteral("user_login");

void LoginOutcome::rememberUser(const NetUserInfo& user)
{
    rememberUserName(user);
    rememberLoginSwitches();
    rememberAccount(user);
}

void LoginOutcome::rememberUserName(const NetUserInfo& user) { ConfigProtocol::setUserNameMessage(user.userName); }

void LoginOutcome::rememberLoginSwitches()
{
    ConfigProtocol::setIsSavePassWord(true);
    ConfigProtocol::setIsAutoLogin(true);
}

void LoginOutcome::rememberAccount(const NetUserInfo& user)
{
    ConfigProtocol::setUserId(user.userID);
    ConfigProtocol::setUserEmail(user.email);
    ConfigProtocol::setUserGrade(user.grade);
    // Clears any token the settings still hold, leaving the secret store as its one place.
    ConfigProtocol::setUserSignValue(QString());
    // Queued, not waited for. With an empty userSign this removes the token saved for the id.
    AccountSecrets::storeSignToken(user.userID, user.userSign);
}

void LoginOutcome::forgetSession()
{
    // The cloud lists' sync under way asks nothing more for the user who left.
    CloudMusicMenguData::CloudMusicMenu()->endSession();
    ConfigProtocol::setIsAutoLogin(false);
    ConfigProtocol::setUserSignValue(QString());
    // The id is read back from the settings because the token is filed under it, so it must not be
    // cleared before this line.
    AccountSecrets::forgetSignToken(ConfigProtocol::getUserId());
}

void LoginOutcome::syncCloudLists(const QString& userId)
{
    const auto lists = CloudMusicMenguData::CloudMusicMenu();
    lists->listLMVersion(userId);
    lists->emptyLists();
}

void LoginOutcome::dropHeadImage() { SingerMessageViewHeadImageData::setHeadImageData(QByteArray()); }

void LoginOutcome::loadHeadImage(const QString& address)
{
    SingerMessageViewHeadImageData::getHeadImageDataInstance()->startDownloadUsrHeadImage(address);
}

void LoginOutcome::announceLogin()
{
    // Both notices go out on the calling thread, in this order.
    post(kLoginSuccess);
    post(kUserLogin);
}

void LoginOutcome::postOnMain(const QString& name, const QString& text)
{
    // A caller on another thread blocks here, so it must not hold a lock that an observer on the
    // main thread needs.
    platform::performOnMain([name, text] { post(name, text); }, true);
}

void LoginOutcome::post(const QString& name, const QString& text)
{
    QVariantMap info;
    // Null and empty differ: without a text the notice has no "object" entry, while an empty text
    // that is not null is sent as one.
    if (!text.isNull())
        info.insert(QStringLiteral("object"), text);
    platform::NotificationCenter::defaultCenter()->post(name, info);
}
