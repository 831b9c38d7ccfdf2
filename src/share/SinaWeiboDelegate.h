#pragma once

#include <QString>

class SinaWeibo;

// The login events of the microblog client; every method is optional. Main thread.
class SinaWeiboDelegate {
public:
    virtual ~SinaWeiboDelegate() = default;
    virtual void sinaweiboDidLogIn(SinaWeibo*) {}
    virtual void sinaweiboDidLogOut(SinaWeibo*) {}
    virtual void sinaweiboLogInDidCancel(SinaWeibo*) {}
    virtual void sinaweiboLogInDidFailWithError(SinaWeibo*, const QString& /*error*/) {}
    virtual void sinaweiboAccessTokenInvalidOrExpired(SinaWeibo*, const QString& /*error*/) {}
};
