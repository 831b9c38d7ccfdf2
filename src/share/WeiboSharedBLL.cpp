/*
 * Runs login, posting and the user lookup of the microblog over one client and turns the client's
 * delegate calls into named callback answers. Each operation stores its callback under a name, and
 * the matching delegate method delivers a reply under that same name. Replies to requests are told
 * apart by the end of the request's address. The login is shared with a saved record: it is
 * restored at construction, written after a login and emptied when the platform refuses the token.
 * One lazily built instance serves the process.
 */
#include "share/WeiboSharedBLL.h"

#include "settings/ConfigProtocol.h"
#include "share/ShareAuthStore.h"
#include "share/SinaWeibo_MUBIX.h"

namespace {

std::unique_ptr<WeiboSharedBLL>& weiboShareSlot()
{
    static std::unique_ptr<WeiboSharedBLL> instance;
    return instance;
}

} // namespace

WeiboSharedBLL::WeiboSharedBLL()
    : m_client(std::make_unique<SinaWeibo>(
          ConfigProtocol::secretText(QStringLiteral("weiboShareAppKey"), QStringLiteral("7318406127")),
          ConfigProtocol::secretText(QStringLiteral("weiboShareAppSecret"), QStringLiteral("4c6c1cebfc3c957160b7862b462f2345")),
          QStringLiteral("http://"), this))
{
    // The saved login reaches the client through this callback, which may run after the
    // constructor has returned. Until then the client has no restored token, so isAuthValid() can
    // be false although a login is saved.
    m_restore.start(SinaWeibo_MUBIX::authStore(), [this](const ShareAuthStore::Login& login) {
        m_client->setAccessToken(login.accessToken);
        m_client->setExpirationDate(login.expirationDate);
        m_client->setUserID(login.userID);
    });
}

WeiboSharedBLL::~WeiboSharedBLL() = default;

bool WeiboSharedBLL::isAuthValid() const { return m_client->isAuthValid(); }

bool WeiboSharedBLL::loginWithCallBackBlock(CallBack block)
{
    // A login asked for replaces a saved one still being read.
    m_restore.supersede();
    // Token, expiry and user id are emptied together, so nothing of the former account stays if
    // the new login is cancelled or fails. The saved record is not touched here; it is replaced
    // only once a login succeeds.
    m_client->setAccessToken(QString());
    m_client->setExpirationDate(QDateTime());
    m_client->setUserID(QString());
    // The callback is stored before logIn() starts, so an answer given during that call already
    // finds it.
    addCallBackBlock(std::move(block), QLatin1String(kLogin));
    m_client->logIn();
    return true;
}

bool WeiboSharedBLL::sendShared(const SharedInfo& info, CallBack block)
{
    addCallBackBlock(std::move(block), QLatin1String(kSendContent));
    QVariantMap params{{QStringLiteral("visible"), QStringLiteral("0")},
                       {QStringLiteral("status"), SinaWeibo_MUBIX::escapeStatus(info.text)}};
    QString path = QStringLiteral("statuses/update.json");
    // The picture decides the endpoint: with one, it travels as "pic" to the upload address; a
    // null image leaves the parameter out and posts the status to the update address.
    if (!info.imgIcon.isNull()) {
        params.insert(QStringLiteral("pic"), info.imgIcon);
        path = QStringLiteral("statuses/upload.json");
    }
    m_client->requestWithURL(path, params, QStringLiteral("POST"), this);
    return true;
}

bool WeiboSharedBLL::getUserInfoWithCallBackBlock(CallBack block)
{
    m_client->requestWithURL(QStringLiteral("users/show.json"), {{QStringLiteral("uid"), m_client->userID()}},
                             QStringLiteral("GET"), this);
    addCallBackBlock(std::move(block), QLatin1String(kGetUserInfo));
    return true;
}

void WeiboSharedBLL::sinaweiboDidLogIn(SinaWeibo* client)
{
    // A restore still under way must be dropped first, or the older saved login could overwrite
    // the one just made.
    m_restore.supersede();
    // The client's values are saved before the callback runs, so a caller reacting to success
    // finds the record already written. The refresh token is saved too, although the restore above
    // does not hand it to the client.
    SinaWeibo_MUBIX::authStore().save(
        {client->accessToken(), client->expirationDate(), client->userID(), client->refreshToken()});
    LoginRep rep;
    rep.resultMsg = QStringLiteral("成功");
    rep.openId = client->userID();
    deliver(QLatin1String(kLogin), rep);
}

void WeiboSharedBLL::sinaweiboLogInDidCancel(SinaWeibo*)
{
    LoginRep rep;
    // Cancelling has its own result code, so a caller can tell a user who backed out from a login
    // that failed.
    rep.resultCode = ResultRep::Cancelled;
    rep.resultMsg = QStringLiteral("用户取消");
    deliver(QLatin1String(kLogin), rep);
}

void WeiboSharedBLL::sinaweiboLogInDidFailWithError(SinaWeibo*, const QString& error)
{
    LoginRep rep;
    rep.resultCode = ResultRep::Failure;
    rep.resultMsg = QStringLiteral("login fail:%1").arg(error);
    deliver(QLatin1String(kLogin), rep);
}

// The client forgot the token the platform refused; the saved copy goes with it.
void WeiboSharedBLL::sinaweiboAccessTokenInvalidOrExpired(SinaWeibo*, const QString&)
{
    // Without this, a restore still reading the old record could put the refused login back into
    // the client.
    m_restore.supersede();
    SinaWeibo_MUBIX::authStore().save({});
}

void WeiboSharedBLL::requestDidFinishLoadingWithResult(SinaWeiboRequest* request, const QVariantMap& result)
{
    // A refusal comes as a finished request holding "error_code": it is a failure, not a share.
    const bool refused = result.value(QStringLiteral("error_code")).toInt() != 0;
    // toInt() gives 0 for a missing "error_code", so a reply without that field counts as
    // accepted. The "error" text is used only for a refusal, where it becomes the message shown to
    // the caller.
    const QString refusal = result.value(QStringLiteral("error")).toString();
    const QString url = request->url();
    // Only the end is compared, because the request holds the full address while the calls above
    // pass a relative path. A path changed there has to be changed here and in the failure handler
    // too.
    if (url.endsWith(QLatin1String("users/show.json"))) {
        UserInfoRep rep;
        rep.resultCode = refused ? ResultRep::Failure : ResultRep::Success;
        rep.resultMsg = refused ? refusal : QStringLiteral("成功");
        if (!refused) {
            // The id comes from the client, not from the reply; only the name is read from the
            // reply. On a refusal both stay unset.
            rep.openId = m_client->userID();
            rep.userName = result.value(QStringLiteral("screen_name")).toString();
        }
        deliver(QLatin1String(kGetUserInfo), rep);
    } else if (url.endsWith(QLatin1String("statuses/upload.json"))) {
        ResultRep rep;
        rep.resultCode = refused ? ResultRep::Failure : ResultRep::Success;
        rep.resultMsg = refused ? refusal : QStringLiteral("分享成功");
        deliver(QLatin1String(kSendContent), rep);
    }
}

// Reached when the request itself fails, so there is no reply to read and the error text is passed
// on as the message. The addresses are matched as in the finished case.
void WeiboSharedBLL::requestDidFailWithError(SinaWeiboRequest* request, const QString& error)
{
    const QString url = request->url();
    if (url.endsWith(QLatin1String("users/show.json"))) {
        UserInfoRep rep;
        rep.resultCode = ResultRep::Failure;
        rep.resultMsg = error;
        deliver(QLatin1String(kGetUserInfo), rep);
    } else if (url.endsWith(QLatin1String("statuses/upload.json"))) {
        ResultRep rep;
        rep.resultCode = ResultRep::Failure;
        rep.resultMsg = error;
        deliver(QLatin1String(kSendContent), rep);
    }
}

WeiboSharedBLL* WeiboSharedBLLIntance::intance()
{
    if (!weiboShareSlot())
        weiboShareSlot() = std::make_unique<WeiboSharedBLL>();
    return weiboShareSlot().get();
}

// Destroys the service, so pointers taken from intance() before this dangle; the next intance()
// builds a new one, which reads the saved login again.
void WeiboSharedBLLIntance::reset() { weiboShareSlot().reset(); }
