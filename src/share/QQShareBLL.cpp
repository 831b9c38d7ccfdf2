/*
 * Joins the QQ platform client and the QQ message interface to the named callbacks of the base
 * class. A request that went out registers its block under a name, and the later event builds a
 * reply and delivers it under that same name, so the two names must match. The session lives in
 * m_client; a copy is saved after a login, read back at construction and erased when the platform
 * refuses the token. Login and refusal both supersede a restore still under way, lest it put the
 * older token back.
 */
#include "share/QQShareBLL.h"

#include "foundation/StatisticInfo.h"
#include "foundation/UIImageUtil.h"
#include "settings/ConfigProtocol.h"
#include "share/ShareAuthStore.h"
#include "share/ShareHosts.h"
#include "share/ShareLog.h"

namespace {

// The store object holds just the key and the prefix, so a fresh one per call still reaches the
// same saved record.
ShareAuthStore authStore() { return ShareAuthStore(QLatin1String(QQShareBLL::kAuthKey), QStringLiteral("QQ")); }

} // namespace

QQShareBLL::QQShareBLL()
    : m_permissions{QStringLiteral("get_user_info"), QStringLiteral("add_share"), QStringLiteral("get_simple_userinfo")}
{
    const QString appId = ConfigProtocol::secretText(QStringLiteral("qqShareAppId"), QStringLiteral("738062"));
    // Both clients are made before the restore starts, because its answer writes straight into
    // m_client.
    m_client = std::make_unique<QQPlatformClient>(appId, this);
    m_messages = std::make_unique<QQMessageInterface>(appId);
    // Addresses that come back to the message interface take the same way as those passed to
    // handleOpenURL() from outside.
    m_messages->setReturnHandler([this](const QUrl& url) { handleOpenURL(url); });
    m_restore.start(authStore(), [this](const ShareAuthStore::Login& login) {
        m_client->setAccessToken(login.accessToken);
        m_client->setExpirationDate(login.expirationDate);
        m_client->setOpenId(login.userID);
    });
}

QQShareBLL::~QQShareBLL() = default;

QString QQShareBLL::channel() const { return StatisticInfo::channelFlag(); }

bool QQShareBLL::isAuthValid() const { return m_client->isSessionValid(); }

bool QQShareBLL::loginWithCallBackBlock(CallBack block)
{
    // Only channel "1009" insists on an installed QQ. The loop tries kinds 0, 1 and 2 and stops at
    // the first one found; when none is, the block is answered on the spot and nothing is
    // registered.
    if (channel() == QLatin1String("1009")) {
        bool installed = false;
        for (int kind = 0; kind <= 2 && !installed; ++kind)
            installed = QQMessageInterface::isQQInstalled(kind);
        if (!installed) {
            LoginRep rep;
            rep.resultCode = ResultRep::Failure;
            rep.resultMsg = kInstallLatestQQ;
            if (block)
                block(rep);
            return false;
        }
    }
    // When the login cannot start, the block is neither called nor registered; the caller has the
    // false result alone to go by.
    if (!m_client->authorize(m_permissions))
        return false;
    // A login asked for replaces a saved one still being read.
    m_restore.supersede();
    addCallBackBlock(std::move(block), QLatin1String(kLogin));
    return true;
}

bool QQShareBLL::sendShared(const SharedInfo& info, CallBack block)
{
    QQAddShareRequest request;
    request.comment = info.text;
    request.images = info.imgIconUrl;
    request.url = info.tryListenUrl;
    // With a try-listen link the title "Song" becomes "Song(点击这里进行试听)"; without one it goes out as
    // it is.
    request.title = info.tryListenUrl.isEmpty() ? info.title : QStringLiteral("%1(点击这里进行试听)").arg(info.title);
    // The block is registered only for a request that went out, since no reply would come to
    // deliver it otherwise.
    if (!m_client->addShareWithParams(request))
        return false;
    addCallBackBlock(std::move(block), QLatin1String(kSendContent));
    return true;
}

QString QQShareBLL::defaultLink() { return ShareHosts::webSite() + QLatin1Char('/'); }

bool QQShareBLL::sendMessage(const SharedInfo& info, CallBack block)
{
    QQAudioMessage message;
    message.previewImageData = UIImageUtil::jpegData(info.imgIcon, 0);
    message.url = info.tryListenUrl.isEmpty() ? defaultLink() : info.tryListenUrl;
    message.title = info.title;
    message.description = info.singerName;
    // Sent means the outcome comes later through onResp(), so the block waits under its name. Any
    // other code is final, and the block gets the failure before this returns.
    const int code = m_messages->sendReq(message);
    if (code == QQMessageInterface::Sent) {
        addCallBackBlock(std::move(block), QLatin1String(kSendImageMessage));
        return true;
    }
    qCWarning(lcShare) << "QQ message not sent, code" << code;
    ResultRep rep;
    rep.resultCode = ResultRep::Failure;
    rep.resultMsg = sendResultMessage(code);
    if (block)
        block(rep);
    return false;
}

QString QQShareBLL::sendResultMessage(int code)
{
    switch (code) {
    case QQMessageInterface::Sent:
        return {};
    case QQMessageInterface::QQNotInstalled:
        return kInstallLatestQQ;
    case QQMessageInterface::ApiNotSupported:
        return QStringLiteral("API接口不支持");
    // These three codes share one text; the number logged by sendMessage() tells them apart.
    case QQMessageInterface::MessageContentInvalid:
    case QQMessageInterface::MessageContentNull:
    case QQMessageInterface::MessageTypeInvalid:
        return QStringLiteral("发送参数错误");
    case QQMessageInterface::AppNotRegistered:
        return QStringLiteral("App未注册");
    case QQMessageInterface::SendFailed:
        return QStringLiteral("发送失败");
    default:
        return QStringLiteral("");
    }
}

bool QQShareBLL::getUserInfoWithCallBackBlock(CallBack block)
{
    if (!m_client->getUserInfo())
        return false;
    addCallBackBlock(std::move(block), QLatin1String(kGetUserInfo));
    return true;
}

bool QQShareBLL::handleOpenURL(const QUrl& url)
{
    // The platform client answers false for every address, so each one goes on to the message
    // interface, with this object as the receiver of its response.
    return m_client->handleOpenURL(url) || m_messages->handleOpenURL(url, this);
}

void QQShareBLL::qqDidLogin()
{
    // A login started directly on client() has not passed loginWithCallBackBlock(), so the pending
    // restore is superseded here too.
    m_restore.supersede();
    // The last field is the refresh token. This login has none, so save() also removes one kept
    // from before.
    authStore().save({m_client->accessToken(), m_client->expirationDate(), m_client->openId(), QString()});
    LoginRep rep;
    rep.resultMsg = QStringLiteral("成功");
    rep.openId = m_client->openId();
    deliver(QLatin1String(kLogin), rep);
}

void QQShareBLL::qqDidNotLogin(bool cancelled)
{
    deliverLogin(cancelled ? ResultRep::Cancelled : ResultRep::Failure,
                 cancelled ? QStringLiteral("用户取消登录") : QStringLiteral("登录失败"));
}

// A missing network is reported as a failed login; callbacks waiting under the other names are not
// delivered here.
void QQShareBLL::qqDidNotNetWork() { deliverLogin(ResultRep::Failure, QStringLiteral("无网络连接，请设置网络")); }

void QQShareBLL::deliverLogin(int code, const QString& message)
{
    LoginRep rep;
    rep.resultCode = code;
    rep.resultMsg = message;
    deliver(QLatin1String(kLogin), rep);
}

void QQShareBLL::getUserInfoResponse(const QQApiResponse& response)
{
    UserInfoRep rep;
    // The open id comes from the session, not from the reply, and a reply without "nickname" gives
    // an empty name. On a refusal both stay unset and the platform's message is passed on.
    if (response.retCode == 0) {
        rep.resultMsg = QStringLiteral("成功");
        rep.openId = m_client->openId();
        rep.userName = response.jsonResponse.value(QStringLiteral("nickname")).toString();
    } else {
        rep.resultCode = ResultRep::Failure;
        rep.resultMsg = response.errorMsg;
    }
    deliver(QLatin1String(kGetUserInfo), rep);
}

void QQShareBLL::addShareResponse(const QQApiResponse& response)
{
    // A refusal carries the platform's own message, as the user-information reply does.
    ResultRep rep;
    rep.resultCode = response.retCode == 0 ? ResultRep::Success : ResultRep::Failure;
    rep.resultMsg = response.retCode == 0 ? QStringLiteral("分享成功") : response.errorMsg;
    deliver(QLatin1String(kSendContent), rep);
}

// The saved login holds the refused token: restored at the next start, it would fail again.
void QQShareBLL::qqTokenRefused()
{
    // Without this, a restore still under way could hand the refused token back to the client.
    m_restore.supersede();
    // An empty login makes save() write an empty record and remove both secrets.
    authStore().save({});
}

void QQShareBLL::onResp(const QQMessageResponse& response)
{
    // A response of another kind must not use up the block waiting for a sent message.
    if (response.kind != QQMessageResponse::kSendMessageToQQ)
        return;
    ResultRep rep;
    // The result is compared as text: "0" is success, "-4" a cancel by the user, and anything else
    // a failure with the response's own description.
    if (response.result == QLatin1String("0")) {
        rep.resultMsg = QStringLiteral("分享成功");
    } else if (response.result == QLatin1String("-4")) {
        rep.resultCode = ResultRep::Cancelled;
        rep.resultMsg = QStringLiteral("用户取消分享");
    } else {
        rep.resultCode = ResultRep::Failure;
        rep.resultMsg = response.errorDescription;
    }
    deliver(QLatin1String(kSendImageMessage), rep);
}
