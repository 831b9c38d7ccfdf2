#pragma once

#include <QString>

// Where the outside services of this folder live, and how a value goes into their addresses. Each
// is a setting of the main settings with a default under the service host, so the demo service and
// the tests' fake play them:
//   "pushServiceHost"   the push service ("/apns/addToken")
//   "weiboHost"         the microblog platform (authorisation "/oauth2/...", API "/2/...")
//   "qqHost"            the QQ platform (authorisation "/oauth2.0/...", API "/user/...", "/share/...")
//   "webSiteHost"       the service's web site (the try-listen page "/weixin/")
class ShareHosts {
public:
    ShareHosts() = delete;

    static QString pushService();
    static QString weibo();
    static QString qq();
    static QString webSite();

    // A value as it goes into a platform's address or form: percent-escaped over its UTF-8 bytes.
    static QString escaped(const QString& text);
};
