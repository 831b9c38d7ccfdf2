#pragma once

#include "account/NetUserInfo.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QString>

#include <memory>
#include <mutex>

class OperationQueue;

// Registers a new account and, when the service accepts it, logs in at once with the new name,
// password and e-mail. The one instance is the delegate of its HTTP jobs; replies are handled on
// the thread that delivers them.
class RegisterListData : public DownloadHelperDelegate, public std::enable_shared_from_this<RegisterListData> {
public:
    static std::shared_ptr<RegisterListData> getInstanceRegisterdata();
    static void reset();

    // The confirmation is kept, not sent; the e-mail may be empty.
    void doRegisterName(const QString& name, const QString& password, const QString& confirmation,
                        const QString& email);
    // The login after registration.
    void doLoginName(const QString& name, const QString& password, const QString& email);

    // Announces "user_register" (no object).
    void pushBackOnMina();

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    friend class platform::SharedInstance<RegisterListData, RegisterListData>;
    RegisterListData() = default;
    void send(const QString& url, const QByteArray& body, bool gzip, const QString& userAgent,
              const QString& message);
    void onRegisterReply(const QByteArray& data);
    void onLoginReply(const QByteArray& data);
    void onLoginSucceeded(const NetUserInfo& user);

    mutable std::mutex m_lock;
    QString m_userName;
    QString m_userPassword;
    QString m_userConformPwd;
    QString m_userEmail;
    std::unique_ptr<OperationQueue> m_httpQueue;
};
