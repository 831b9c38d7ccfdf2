/*
 * Keeps one shared microblog client together with its stored login and its listeners. The
 * constructor starts reading the saved login, which reaches the client later through m_restore.
 * Login events from the client arrive here first: a new login is stored and a refused one
 * overwritten, and then tellListeners() passes the event on. sendWeiBoWithText() builds the status
 * request on the same client.
 */
#include "share/SinaWeibo_MUBIX.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "platform/SharedInstance.h"
#include "settings/ConfigProtocol.h"
#include "share/ShareAuthStore.h"

namespace {

using SinaWeiboInstance = platform::SharedInstance<SinaWeibo_MUBIX, SinaWeibo_MUBIX>;

} // namespace

std::shared_ptr<SinaWeibo_MUBIX> SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX() { return SinaWeiboInstance::get(); }

void SinaWeibo_MUBIX::resetInstance() { SinaWeiboInstance::set(nullptr); }

ShareAuthStore SinaWeibo_MUBIX::authStore() { return ShareAuthStore(QString::fromLatin1(kAuthKey)); }

SinaWeibo_MUBIX::SinaWeibo_MUBIX()
    : m_sinaWeibo(std::make_unique<SinaWeibo>(
          ConfigProtocol::secretText(QStringLiteral("weiboAppKey"), QStringLiteral("5907216453")),
          ConfigProtocol::secretText(QStringLiteral("weiboAppSecret"), QStringLiteral("3eea23c66e2cca611d4c4976e38972d4")),
          QStringLiteral("http://"), this))
{
    // The setters raise no event, so listeners do not hear of a restored login; whenRestored() is
    // the way to learn of it. Capturing this is enough, because the restore state goes with
    // m_restore and a late answer then finds none. The restored token may already have expired,
    // which isAuthValid() tells.
    m_restore.start(authStore(), [this](const ShareAuthStore::Login& login) {
        m_sinaWeibo->setAccessToken(login.accessToken);
        m_sinaWeibo->setExpirationDate(login.expirationDate);
        m_sinaWeibo->setUserID(login.userID);
    });
}

SinaWeibo_MUBIX::~SinaWeibo_MUBIX() = default;

QString SinaWeibo_MUBIX::escapeStatus(const QString& text) { return OAURLEncodingAdditions::URLEncodedString(text); }

SinaWeiboRequest::Ptr SinaWeibo_MUBIX::sendWeiBoWithText(const QString& text, const QImage& image,
                                                         SinaWeiboRequestDelegate* delegate)
{
    // The status is escaped here because the request joins its parameters as given: "a&b c" must
    // travel as "a%26b%20c" to stay one value.
    QVariantMap params{{QStringLiteral("visible"), QStringLiteral("0")},
                       {QStringLiteral("status"), escapeStatus(text)}};
    QString path = QStringLiteral("statuses/update.json");
    // A picture changes the endpoint as well as the body: the QImage under "pic" makes the request
    // choose multipart. A null image leaves a plain form post.
    if (!image.isNull()) {
        params.insert(QStringLiteral("pic"), image);
        path = QStringLiteral("statuses/upload.json");
    }
    return m_sinaWeibo->requestWithURL(path, params, QStringLiteral("POST"), delegate);
}

void SinaWeibo_MUBIX::AddSinaWeiboDelegate(SinaWeiboDelegate* listener)
{
    if (!listener)
        return;
    // A listener added twice is kept once, so it hears an event a single time.
    for (const auto& d : m_arrDelegate)
        if (d.get() == listener)
            return;
    ui::WeakDelegate<SinaWeiboDelegate> weak;
    weak.set(listener);
    m_arrDelegate.append(weak);
}

void SinaWeibo_MUBIX::RemoveSinaWeiboDelegate(SinaWeiboDelegate* listener)
{
    // Entries whose listener has gone are swept out in the same pass.
    m_arrDelegate.removeIf([listener](const auto& d) { return d.get() == listener || !d.get(); });
}

template <typename Call> void SinaWeibo_MUBIX::tellListeners(Call call)
{
    // A listener may remove itself (or close) while hearing: tell a copy.
    const auto listeners = m_arrDelegate;
    // The copy is weak too: a listener destroyed during the round is skipped, while one that is
    // removed but still alive hears this event. One added meanwhile waits for the next event.
    for (const auto& d : listeners)
        if (auto* listener = d.get())
            call(listener);
}

void SinaWeibo_MUBIX::sinaweiboDidLogIn(SinaWeibo* client)
{
    // Comes first, or a late answer of the store would overwrite the new token with the saved one.
    // The calls waiting on the restore run inside this line, before the login is stored and before
    // the listeners hear.
    m_restore.supersede();
    authStore().save({client->accessToken(), client->expirationDate(), client->userID(), client->refreshToken()});
    tellListeners([client](SinaWeiboDelegate* d) { d->sinaweiboDidLogIn(client); });
}

void SinaWeibo_MUBIX::sinaweiboDidLogOut(SinaWeibo* client)
{
    tellListeners([client](SinaWeiboDelegate* d) { d->sinaweiboDidLogOut(client); });
}

void SinaWeibo_MUBIX::sinaweiboLogInDidCancel(SinaWeibo* client)
{
    tellListeners([client](SinaWeiboDelegate* d) { d->sinaweiboLogInDidCancel(client); });
}

void SinaWeibo_MUBIX::sinaweiboLogInDidFailWithError(SinaWeibo* client, const QString& error)
{
    tellListeners([client, error](SinaWeiboDelegate* d) { d->sinaweiboLogInDidFailWithError(client, error); });
}

void SinaWeibo_MUBIX::sinaweiboAccessTokenInvalidOrExpired(SinaWeibo* client, const QString& error)
{
    // The saved login holds the refused token: restored at the next start, it would fail again.
    m_restore.supersede();
    authStore().save({});
    tellListeners([client, error](SinaWeiboDelegate* d) { d->sinaweiboAccessTokenInvalidOrExpired(client, error); });
}
