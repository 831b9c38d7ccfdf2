/*
 * Drives a registration and the login that follows it as a chain of asynchronous requests.
 * doRegisterName keeps the typed values and posts the registration; didReceiveData routes each
 * reply by its message tag; an accepted registration stores the account and calls doLoginName,
 * whose reply ends in onLoginSucceeded or a failure notice. The typed values wait in members under
 * m_lock, since a reply may arrive on another thread. isStartLogin is raised when a request starts
 * and lowered on a refusal, a network error or a completed login.
 */
#include "account/RegisterListData.h"

#include "account/AccountJob.h"
#include "account/AccountLog.h"
#include "account/AccountLogin.h"
#include "account/AccountRegister.h"
#include "account/AccountSecrets.h"
#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "account/LoginReports.h"
#include "account/VIPFlag.h"
#include "catalogue/CatalogueJson.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"

namespace {

const QString kRegisterResponse = QStringLiteral("register_response");

using RegisterListDataInstance = platform::SharedInstance<RegisterListData, RegisterListData>;

} // namespace

std::shared_ptr<RegisterListData> RegisterListData::getInstanceRegisterdata()
{
    return RegisterListDataInstance::get();
}

void RegisterListData::reset() { RegisterListDataInstance::set(nullptr); }

void RegisterListData::send(const QString& url, const QByteArray& body, bool gzip, const QString& userAgent,
                            const QString& message)
{
    // Posted before the lock is taken, so m_lock is not held while the job is handed over.
    // shared_from_this() needs an instance owned by a shared pointer, which
    // getInstanceRegisterdata provides.
    auto queue = AccountJob::post(url, body, gzip, userAgent, message, shared_from_this());
    std::lock_guard lock(m_lock);
    m_httpQueue = std::move(queue);
}

void RegisterListData::doRegisterName(const QString& name, const QString& password, const QString& confirmation,
                                      const QString& email)
{
    isStartLogin = true;
    {
        // Stored before the request goes out, because onRegisterReply reads the values back and
        // may run before send returns.
        std::lock_guard lock(m_lock);
        m_userName = name;
        m_userPassword = password;
        m_userConformPwd = confirmation;
        m_userEmail = email;
    }
    // The two requests differ in form: the registration sets gzip and uses the agent "user", the
    // login does neither and uses "User".
    send(AccountRegister::registerURL(), AccountRegister::registerPostData(name, password, confirmation, email), true,
         QStringLiteral("user"), kRegisterResponse);
}

void RegisterListData::doLoginName(const QString& name, const QString& password, const QString& email)
{
    LoginFlags::setUserLonginName(name);
    isStartLogin = true;
    LoginOutcome::post(LoginOutcome::kLoginError);
    {
        std::lock_guard lock(m_lock);
        m_userName = name;
        m_userPassword = password;
    }
    send(AccountLogin::loginURL(), AccountLogin::loginPostData(name, password, email), false, QStringLiteral("User"),
         AccountLogin::kLoginResponse);
}

// A message with neither tag is ignored and changes no state.
void RegisterListData::didReceiveData(const QByteArray& data, const QString& message)
{
    if (message == kRegisterResponse)
        onRegisterReply(data);
    else if (message == AccountLogin::kLoginResponse)
        onLoginReply(data);
}

void RegisterListData::onRegisterReply(const QByteArray& data)
{
    const RegisterResponseInfo reply = AccountRegister::tokenLoginRespose(CatalogueJson::unpacked(data));
    // No setting has been written yet, so a refusal leaves the stored account as it was.
    if (!reply.bSuccess) {
        qCWarning(lcAccount) << "registration refused:" << reply.errInfo;
        LoginReports::registered(false, reply.userID);
        isStartLogin = false;
        LoginOutcome::postOnMain(LoginOutcome::kRegisterFail,
                                 reply.errInfo.isEmpty() ? QStringLiteral("注册失败") : reply.errInfo);
        return;
    }
    // Copied under the lock and used after its release: doLoginName below locks m_lock again, and
    // a std::mutex cannot be locked twice by one thread.
    QString name, password, email;
    {
        std::lock_guard lock(m_lock);
        name = m_userName;
        password = m_userPassword;
        email = m_userEmail;
    }
    LoginOutcome::dropHeadImage();
    ConfigProtocol::setUserId(reply.userID);
    ConfigProtocol::setUserNameMessage(name);
    // Only a null e-mail keeps the stored one; an empty e-mail that is not null is written.
    if (!email.isNull())
        ConfigProtocol::setUserEmail(email);
    AccountSecrets::storePassword(name, password);
    LoginFlags::setUserLonginName(name);
    LoginReports::registered(true, reply.userID);
    qCInfo(lcAccount) << "registered user" << reply.userID;
    // Comes last, so the id, name and password are stored before the login request can be
    // answered.
    doLoginName(name, password, email);
}

void RegisterListData::onLoginReply(const QByteArray& data)
{
    const NetUserInfo user = AccountLogin::tokenLoginRespose(CatalogueJson::unpacked(data));
    // A user name in the reply is the sign of success; the error code is read only when the name
    // is empty.
    if (!user.userName.isEmpty()) {
        onLoginSucceeded(user);
        return;
    }
    qCWarning(lcAccount) << "login after registration refused, error code" << user.errorCode;
    // The request is over: the user may try again from the login panel.
    isStartLogin = false;
    LoginReports::loginRefused(user.errorCode);
    LoginOutcome::post(LoginOutcome::kLoginFail, AccountLogin::failureText(user.errorCode));
}

void RegisterListData::onLoginSucceeded(const NetUserInfo& user)
{
    LoginOutcome::dropHeadImage();
    LoginOutcome::rememberUserName(user);
    isLoginSucceed = true;
    LoginOutcome::rememberLoginSwitches();
    // Exactly 1 counts as VIP here. The expiry is written only in that case, so for other users
    // the flag object keeps the value it had.
    const auto vip = VIPFlag::CurVIPFlag();
    vip->setIsVip(user.userisVIP == 1);
    if (user.userisVIP == 1)
        vip->setUserOutTime(user.userVIPexpireData);
    vip->setIsLogin(true);
    LoginOutcome::rememberAccount(user);
    LoginOutcome::syncCloudLists(user.userID);
    QString name, password;
    {
        // The password has to come from the member, because the user record has no field for it;
        // it is stored under the name the user typed.
        std::lock_guard lock(m_lock);
        name = m_userName;
        password = m_userPassword;
    }
    AccountSecrets::storePassword(name, password);
    // Lowered before announceLogin, so that whoever hears the announcement finds the request
    // finished.
    isStartLogin = false;
    qCInfo(lcAccount) << "logged in as new user" << user.userID;
    LoginReports::loginSucceededUngated(user);
    LoginOutcome::loadHeadImage(user.headImageUrl);
    LoginOutcome::announceLogin();
}

// The tag goes only into the log: a failed registration and a failed login after it end alike
// here.
void RegisterListData::netError(const QString& error, const QString& message)
{
    qCWarning(lcAccount) << "user service unreachable:" << message << error;
    isStartLogin = false;
    LoginOutcome::postOnMain(LoginOutcome::kRegisterFail, error);
}

void RegisterListData::pushBackOnMina()
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("user_register"));
}
