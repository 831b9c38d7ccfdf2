/*
 * Runs the password login, the sign-token login, the automatic login at launch and the head-image
 * upload. A login raises isStartLogin, records its kind and typed values, then sends;
 * didReceiveData routes the reply by its tag, and success, refusal or netError lowers the flag and
 * tells the delegate. g_isautologiin marks a launch login until its reply has been handled and
 * keeps a refusal from raising the kLoginFail notice. m_lock guards the login kind, name,
 * password, queue and delegate pointer, because replies may arrive on another thread.
 */
#include "account/UserLoginListData.h"

#include "account/AccountJob.h"
#include "account/AccountLog.h"
#include "account/AccountLogin.h"
#include "account/AccountSecrets.h"
#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "account/LoginReports.h"
#include "account/UserImageProtocol.h"
#include "account/UserOpBLL.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/NSStringMD5.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedInstance.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/httpthread.h"


namespace {

// With a poll every 100 ms the launch login sleeps at most 30 times, then sends its request even
// if no network was seen.
constexpr int kNetworkWaitMs = 3000;
constexpr int kNetworkPollMs = 100;
const QString kImageResponse = QStringLiteral("upUserImage_response");

using Instance = platform::SharedInstance<UserLoginListData, UserLoginListData>;

} // namespace

std::shared_ptr<UserLoginListData> UserLoginListData::getInstanceLogindata() { return Instance::get(); }

void UserLoginListData::reset() { Instance::set(nullptr); }

// The kind of the latest login, password or sign token; reportedLoginType turns it into the action
// log's number.
int UserLoginListData::loginType() const
{
    std::lock_guard lock(m_lock);
    return m_loginType;
}

void UserLoginListData::send(const QString& url, const QByteArray& body, const QString& userAgent,
                             const QString& message)
{
    auto queue = AccountJob::post(url, body, false, userAgent, message, shared_from_this());
    std::lock_guard lock(m_lock);
    m_httpQueue = std::move(queue);
}

void UserLoginListData::doLoginName(const QString& name, const QString& password, const QString& imei,
                                    bool /*rememberPassword*/, bool /*autoLogin*/)
{
    // Names the login under way; onLoginReply and netError clear it again with a null name.
    UserOpBLL::SetOnLoginUserName(name);
    LoginFlags::setUserLonginName(name);
    isStartLogin = true;
    {
        // Set before the request is sent, since onLoginSucceeded reads the values back, possibly
        // on another thread.
        std::lock_guard lock(m_lock);
        m_loginType = kPasswordLogin;
        m_userName = name;
        m_userPassword = password;
    }
    send(AccountLogin::loginURL(), AccountLogin::loginPostData(name, password, imei), QStringLiteral("User"),
         AccountLogin::kLoginResponse);
}

void UserLoginListData::doAutouLogin()
{
    isStartLogin = true;
    {
        std::lock_guard lock(m_lock);
        m_loginType = kSignLogin;
        // Cleared so that the name and password of an earlier login are not stored again when this
        // one succeeds.
        m_userName = m_userPassword = QString();
    }
    LoginOutcome::post(LoginOutcome::kLoginError);
    const QString userId = ConfigProtocol::getUserId();
    const QString form = AccountLogin::autologinPostInfo(userId, AccountSecrets::signToken(userId),
                                                         AccountLogin::deviceCode());
    send(AccountLogin::loginURL(), form.toUtf8(), QStringLiteral("User"), AccountLogin::kLoginResponse);
}

QString UserLoginListData::getPassvord(const QString& name) const { return AccountSecrets::password(name); }

void UserLoginListData::upUserHeadImag(const QImage& image)
{
    const QString userId = ConfigProtocol::getUserId();
    auto job = httpthread::initPostImage(UserImageProtocol::requestImageUpload(), image);
    // Must come before the pushes, or it would drop them.
    job->clearParam();
    job->pushParam(QStringLiteral("cmd"), QStringLiteral("403"));
    job->pushParam(QStringLiteral("uid"), userId);
    job->pushParam(QStringLiteral("key"), UserImageProtocol::uploadKey(userId));
    job->setUserAgent(QStringLiteral("User"));
    // The reply is parsed as JSON, so it is held to the JSON reader's bound.
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setMessgage(kImageResponse);
    job->setHttpdelegate(shared_from_this());
    // An upload joins the queue that is there, while send replaces it with a new one.
    std::lock_guard lock(m_lock);
    if (!m_httpQueue)
        m_httpQueue = std::make_unique<OperationQueue>();
    m_httpQueue->addOperation(job);
}

// Answers whether a login was started, not whether it succeeded. Both saved switches must be on,
// and a sign token or a saved password must exist; with both, the sign token is used. The wait for
// the network runs on a thread of its own, so the caller is not held up.
bool UserLoginListData::startAutoLoginAtLaunch()
{
    if (!ConfigProtocol::getIsAutoLogin() || !ConfigProtocol::getIsSavePassWord())
        return false;
    const QString userId = ConfigProtocol::getUserId();
    const QString name = ConfigProtocol::getUserNameMessage();
    const bool bySign = !AccountSecrets::signToken(userId).isEmpty();
    if (!bySign && AccountSecrets::password(name).isEmpty())
        return false;
    // Captured by value, because the thread goes on after this method has returned.
    platform::AppThreads::start([bySign, name] {
        // Posted: the job may not wait for the main thread. The login's own notices come after
        // it, as the request is sent after it is queued.
        platform::performOnMainUnlessClosed([] { LoginOutcome::post(LoginOutcome::kLoginning); });
        // At launch the network poller may not have looked yet; give it a moment before the
        // request's connectivity gate asks it.
        for (int waited = 0; waited < kNetworkWaitMs && !ServiceEnvironment::instance()->isNetConnected();
             waited += kNetworkPollMs)
            platform::Clock::shared()->sleepFor(kNetworkPollMs);
        // Raised before the request goes out, since its reply may be handled before this thread
        // ends and has to find the flag set.
        g_isautologiin = true;
        // The shared pointer keeps the instance alive until the request is sent, even if reset()
        // is called meanwhile.
        const auto flow = getInstanceLogindata();
        if (bySign)
            flow->doAutouLogin();
        else
            flow->doLoginName(name, flow->getPassvord(name), ConfigProtocol::getUserEmail(), true, true);
    });
    return true;
}

// For a password login the remembered name decides: a mobile number gives 2, another name 1. A
// sign-token login gives 5.
int UserLoginListData::reportedLoginType() const
{
    return LoginReports::loginType(loginType() == kSignLogin, LoginFlags::userLonginName());
}

void UserLoginListData::didReceiveData(const QByteArray& data, const QString& message)
{
    if (message == AccountLogin::kLoginResponse)
        onLoginReply(data);
    else if (message == kImageResponse)
        onHeadImageReply(data);
}

void UserLoginListData::onLoginReply(const QByteArray& data)
{
    UserOpBLL::SetOnLoginUserName(QString());
    const QByteArray inflated = CatalogueJson::unpacked(data);
    const NetUserInfo user = AccountLogin::tokenLoginRespose(inflated);
    // Worked out before the outcome is handled: the handlers call the delegate, and a login
    // started from there would change m_loginType.
    const int type = reportedLoginType();
    if (!user.userName.isEmpty()) {
        onLoginSucceeded(user);
        LoginReports::loginAction(type, 0, true);
    } else {
        // The action log tells a reply that could not be read apart from a refusal; the user is
        // told the service is busy either way.
        LoginReports::loginAction(
            type, AccountLogin::isReadableReply(inflated) ? user.errorCode : LoginReports::kUnreadableReply, false);
        onLoginFailed(user);
    }
    // The start-up login is under way until its reply has been handled whole.
    g_isautologiin = false;
}

void UserLoginListData::onLoginSucceeded(const NetUserInfo& user)
{
    LoginOutcome::dropHeadImage();
    // Copied out so the lock is free again for the steps below; delegate() locks the same mutex,
    // which is not recursive.
    QString name, password;
    {
        std::lock_guard lock(m_lock);
        name = m_userName;
        password = m_userPassword;
    }
    LoginOutcome::rememberUserName(user);
    isLoginSucceed = true;
    // Lowered before the announcement and the delegate call, so that both find the login finished.
    isStartLogin = false;
    LoginOutcome::rememberLoginSwitches();
    LoginOutcome::rememberAccount(user);
    LoginOutcome::syncCloudLists(user.userID);
    // A sign-token login has no name or password to keep.
    if (!name.isEmpty())
        AccountSecrets::storePassword(name, password);
    qCInfo(lcAccount) << "logged in as user" << user.userID;
    LoginReports::loginReported(user);
    // Reset ahead of announceLogin, so listeners find it false.
    netCollectionListMusicIsPlayed = false;
    LoginOutcome::announceLogin();
    if (UserLoginListDataDelegate* observer = delegate())
        observer->respondDoLoginSuccess();
    LoginReports::loginCounted();
    LoginOutcome::loadHeadImage(user.headImageUrl);
}

void UserLoginListData::onLoginFailed(const NetUserInfo& user)
{
    qCWarning(lcAccount) << "login refused, error code" << user.errorCode;
    // The flag still holds its launch value here, as onLoginReply lowers it only after this method
    // returns. A refused launch login shows no failure text, but the delegate and the kLoginError
    // notice still follow.
    if (!g_isautologiin)
        LoginOutcome::postOnMain(LoginOutcome::kLoginFail, AccountLogin::failureText(user.errorCode));
    isStartLogin = false;
    if (UserLoginListDataDelegate* observer = delegate())
        observer->respondLoginFail();
    LoginReports::loginRefused(user.errorCode);
    LoginOutcome::post(LoginOutcome::kLoginError);
}

void UserLoginListData::onHeadImageReply(const QByteArray& data)
{
    const QString url = UserImageProtocol::imageURLFromResponse(data);
    // Returns before loadHeadImage, so a refused upload starts no loading of a picture.
    if (url.isEmpty()) {
        qCWarning(lcAccount) << "head image upload refused";
        return;
    }
    LoginOutcome::loadHeadImage(url);
}

void UserLoginListData::netError(const QString& error, const QString& message)
{
    qCWarning(lcAccount) << "user service unreachable:" << message << error;
    // A failed image upload skips this block: it set no login name and is no login for the monitor
    // to count.
    if (message == AccountLogin::kLoginResponse) {
        UserOpBLL::SetOnLoginUserName(QString());
        LoginReports::loginUnreachable();
    }
    isStartLogin = false;
    g_isautologiin = false;
    if (UserLoginListDataDelegate* observer = delegate())
        observer->respondLoginFail();
    LoginOutcome::postOnMain(LoginOutcome::kLoginFail, error);
}

// The pointer is not owned. The observer has to outlive its registration, and null switches the
// calls off.
void UserLoginListData::setDelegate(UserLoginListDataDelegate* observer)
{
    std::lock_guard lock(m_lock);
    m_delegate = observer;
}

// Hands out a copy so that callers use the observer without holding m_lock; the observer may then
// call loginType() or setDelegate() without a deadlock.
UserLoginListDataDelegate* UserLoginListData::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate;
}

// Lowers the flag and nothing more: a request already sent is not cancelled, and its reply is
// still handled.
void UserLoginListData::closeAlertThread() { isStartLogin = false; }
