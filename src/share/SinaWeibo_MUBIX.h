#pragma once

#include "share/ShareLoginRestore.h"
#include "share/SinaWeibo.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class ShareAuthStore;
namespace platform {
template <typename Base, typename Default> class SharedInstance;
}

// The application's one microblog client: made with the application's credentials (settings
// "weiboAppKey" and "weiboAppSecret", with the built-in values as defaults), restores the saved
// login "SinaWeiboAuthData" when made (the secret store answers later: see whenRestored), saves
// every new login, posts a status with or without a
// picture, and passes the client's login events on to its listeners in order of registration.
// Listeners are not owned; a QObject listener that goes is dropped. Main thread.
class SinaWeibo_MUBIX : public QObject, public SinaWeiboDelegate {
    Q_OBJECT
public:
    static constexpr const char* kAuthKey = "SinaWeiboAuthData";

    static std::shared_ptr<SinaWeibo_MUBIX> ShareSinaWeibo_MUBIX();
    // Forgets the wrapper (tests); the next use makes one from the saved login.
    static void resetInstance();
    // The saved login under kAuthKey; the share client keeps its login there too.
    static ShareAuthStore authStore();

    SinaWeibo* sinaWeibo() const { return m_sinaWeibo.get(); }
    // Whether the saved login is still being read; the client is not logged in meanwhile.
    bool restoring() const { return m_restore.pending(); }
    // Runs next once the saved login is read (at once when it is): whether the client is logged
    // in is known only then.
    void whenRestored(std::function<void()> next) { m_restore.whenRestored(std::move(next)); }

    SinaWeiboRequest::Ptr sendWeiBoWithText(const QString& text, const QImage& image,
                                            SinaWeiboRequestDelegate* delegate);
    void AddSinaWeiboDelegate(SinaWeiboDelegate* listener);
    void RemoveSinaWeiboDelegate(SinaWeiboDelegate* listener);
    int listenerCount() const { return int(m_arrDelegate.size()); }

    // The status text as the platform takes it: UTF-8 percent escapes of everything but
    // letters, digits and - _ . ~ (space %20, "&" %26).
    static QString escapeStatus(const QString& text);

    void sinaweiboDidLogIn(SinaWeibo* client) override;
    void sinaweiboDidLogOut(SinaWeibo* client) override;
    void sinaweiboLogInDidCancel(SinaWeibo* client) override;
    void sinaweiboLogInDidFailWithError(SinaWeibo* client, const QString& error) override;
    void sinaweiboAccessTokenInvalidOrExpired(SinaWeibo* client, const QString& error) override;

private:
    friend class platform::SharedInstance<SinaWeibo_MUBIX, SinaWeibo_MUBIX>;
    SinaWeibo_MUBIX();
    ~SinaWeibo_MUBIX() override;
    template <typename Call> void tellListeners(Call call);

    std::unique_ptr<SinaWeibo> m_sinaWeibo;
    QList<ui::WeakDelegate<SinaWeiboDelegate>> m_arrDelegate;
    ShareLoginRestore m_restore;
};
