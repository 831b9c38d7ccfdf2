#pragma once

#include "share/BaseShareBLL.h"
#include "share/SinaWeibo.h"

#include <QObject>

#include <memory>

// The microblog as a share service: logs in (always from an empty token), posts a SharedInfo as a
// status with or without its picture, and fetches the user's name, answering through the named
// callbacks. Its client has a key pair of its own (settings "weiboShareAppKey" and
// "weiboShareAppSecret", the built-in values as defaults) and keeps its login in the same saved
// record as the application's microblog client. Main thread.
class WeiboSharedBLL : public QObject,
                       public BaseShareBLL,
                       public SinaWeiboDelegate,
                       public SinaWeiboRequestDelegate {
public:
    WeiboSharedBLL();
    ~WeiboSharedBLL() override;

    SinaWeibo* client() const { return m_client.get(); }

    bool isAuthValid() const override;
    bool loginWithCallBackBlock(CallBack block) override;
    bool sendShared(const SharedInfo& info, CallBack block) override;
    bool getUserInfoWithCallBackBlock(CallBack block) override;
    QString modelTitle() const override { return QStringLiteral("新浪微博"); }
    // The client takes no return addresses of its own: its login returns to a loopback server.
    bool handleOpenURL(const QUrl&) override { return false; }
    void applicationDidBecomeActive() {}

    void sinaweiboDidLogIn(SinaWeibo* client) override;
    void sinaweiboLogInDidCancel(SinaWeibo* client) override;
    void sinaweiboLogInDidFailWithError(SinaWeibo* client, const QString& error) override;
    void sinaweiboAccessTokenInvalidOrExpired(SinaWeibo* client, const QString& error) override;
    void requestDidFinishLoadingWithResult(SinaWeiboRequest* request, const QVariantMap& result) override;
    void requestDidFailWithError(SinaWeiboRequest* request, const QString& error) override;

private:
    std::unique_ptr<SinaWeibo> m_client;
};

// The process's one microblog share service.
class WeiboSharedBLLIntance {
public:
    static WeiboSharedBLL* intance();
    static void reset();
};
