#pragma once

#include "account/NetUserInfo.h"
#include "account/UserLoginListDataDelegate.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>

class OperationQueue;

// The live login flow: password login, sign-token login, the automatic login at start-up, the
// replies of each and the head-image upload. The one instance is the delegate of the HTTP jobs
// it starts; their replies arrive on a background thread and are handled there.
//
// A failed login (either kind) leaves the logged-in flag, the process-wide user record and the
// saved files as they were; only a reply with status 1 replaces them.
class UserLoginListData : public DownloadHelperDelegate, public std::enable_shared_from_this<UserLoginListData> {
public:
    static std::shared_ptr<UserLoginListData> getInstanceLogindata();
    // Drops the instance; for tests.
    static void reset();

    static constexpr int kPasswordLogin = 0;
    static constexpr int kSignLogin = 1;

    // Starts a password login; imei is sent as the "imei" field. Both flags are stored as YES
    // by a successful login whatever is passed (every caller passes YES).
    void doLoginName(const QString& name, const QString& password, const QString& imei, bool rememberPassword,
                     bool autoLogin);
    // Starts a sign-token login with the stored user id and token.
    void doAutouLogin();
    // The password saved for that name, or null.
    QString getPassvord(const QString& name) const;
    // Uploads a new head image for the stored user.
    void upUserHeadImag(const QImage& image);

    // The shell's automatic login at launch: when the settings say automatic login and save
    // password and a sign token or password is stored, logs in on a thread of its own (sign
    // token first). False when nothing was started. It asks the secret store what is stored, so
    // the shell calls it off the main thread.
    static bool startAutoLoginAtLaunch();

    int loginType() const;

    // An observer of the outcome, not held: it clears itself before it goes.
    void setDelegate(UserLoginListDataDelegate* delegate);
    UserLoginListDataDelegate* delegate() const;
    // Ends the "a login is under way" state.
    void closeAlertThread();

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    friend class platform::SharedInstance<UserLoginListData, UserLoginListData>;
    UserLoginListData() = default;
    void send(const QString& url, const QByteArray& body, const QString& userAgent, const QString& message);
    // The login type the user action log records for the login under way.
    int reportedLoginType() const;
    void onLoginReply(const QByteArray& data);
    void onLoginSucceeded(const NetUserInfo& user);
    void onLoginFailed(const NetUserInfo& user);
    void onHeadImageReply(const QByteArray& data);

    mutable std::mutex m_lock;
    QString m_userName;
    QString m_userPassword;
    int m_loginType = kPasswordLogin;
    std::unique_ptr<OperationQueue> m_httpQueue;
    UserLoginListDataDelegate* m_delegate = nullptr; // m_lock
};
