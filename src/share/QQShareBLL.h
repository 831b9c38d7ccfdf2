#pragma once

#include "share/BaseShareBLL.h"
#include "share/QQMessageInterface.h"
#include "share/QQPlatformClient.h"

#include <QObject>
#include <QStringList>

#include <memory>

// QQ as a share service: logs in through the QQ platform client, shares a link to the user's QQ
// space, sends an audio message to QQ and fetches the user's name, answering through the named
// callbacks. Its app id is the setting "qqShareAppId" (the built-in value as default); its login
// is kept as "QQAuthData", the token in the secret store. Main thread.
class QQShareBLL : public QObject,
                   public BaseShareBLL,
                   public QQPlatformClientDelegate,
                   public QQMessageResponseDelegate {
    Q_OBJECT
public:
    static constexpr const char* kAuthKey = "QQAuthData";
    static inline const QString kInstallLatestQQ = QStringLiteral("请安装最新版的手机QQ");

    QQShareBLL();
    ~QQShareBLL() override;

    QQPlatformClient* client() const { return m_client.get(); }
    QQMessageInterface* messages() const { return m_messages.get(); }
    QStringList permissions() const { return m_permissions; }

    bool isAuthValid() const override;
    bool loginWithCallBackBlock(CallBack block) override;
    bool sendShared(const SharedInfo& info, CallBack block) override;
    bool sendMessage(const SharedInfo& info, CallBack block) override;
    QString modelTitle() const override { return QStringLiteral("QQ客户端"); }
    bool getUserInfoWithCallBackBlock(CallBack block) override;
    bool handleOpenURL(const QUrl& url) override;

    // The message of a send result code that answers at once; null for 0.
    static QString sendResultMessage(int code);
    // The link of a message without a try-listen link: the service's web site.
    static QString defaultLink();

    void qqDidLogin() override;
    void qqDidNotLogin(bool cancelled) override;
    void qqDidNotNetWork() override;
    void getUserInfoResponse(const QQApiResponse& response) override;
    void addShareResponse(const QQApiResponse& response) override;
    void qqTokenRefused() override;
    void onResp(const QQMessageResponse& response) override;

protected:
    // The client's channel code; a channel of its own asks for the QQ client first.
    virtual QString channel() const;

private:
    void deliverLogin(int code, const QString& message);

    std::unique_ptr<QQPlatformClient> m_client;
    std::unique_ptr<QQMessageInterface> m_messages;
    QStringList m_permissions;
};
