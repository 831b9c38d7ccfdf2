/*
 * Posts account requests to the user service and hands back reply records. The open-id calls and
 * the sign-token login share doPost, which raises on a failed exchange and gives nothing for a
 * reply that cannot be decoded. The open-id calls let that exception through, while the login
 * catches it and reports a status and text instead. A login with status 1 then runs the follow-up
 * steps on the calling thread before it returns, so its caller waits for those too.
 */
#include "account/UserOperationModel.h"

#include "account/AccountLog.h"
#include "account/AccountLogin.h"
#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "account/LoginReports.h"
#include "account/UserOpHttpDao.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "platform/NotificationCenter.h"
#include "settings/BaseException.h"
#include "settings/BaseHttpDao.h"
#include "settings/HttpRequest.h"

namespace {

const QString kAccessFailure = QStringLiteral("网络访问异常");

} // namespace

// The empty answer covers the time before the configuration is ready; doPost does not test for it
// and creates its request with whatever address comes back.
QString UserOperationModel::host_url()
{
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    return CatalogueConfig::configValue(QStringLiteral("userlogin"));
}

std::optional<QJsonObject> UserOperationModel::doPost(const QVariantMap& fields) const
{
    const auto request = HttpRequest::create(host_url());
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    request->SetMXUserAgent(QStringLiteral("User"));
    request->setRequestMethod(QStringLiteral("POST"));
    request->setPostBody(BaseHttpDao::formBody(fields));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request->startSynchronous();
    // A failed exchange is sorted out first, since the status code is judged only when an answer
    // came. An answer of 404 then raises with the text ending in "200:404". Both cases carry the
    // same first text, so callers can treat them alike.
    if (request->failed()) {
        qCWarning(lcAccount) << "user service exchange failed:" << request->errorText();
        throw BaseException(kAccessFailure,
                            QStringLiteral("访问异常，错误码:%1;错误信息:%2")
                                .arg(request->responseStatusCode())
                                .arg(request->errorText()),
                            {});
    }
    if (request->responseStatusCode() != 200) {
        qCWarning(lcAccount) << "user service answered" << request->responseStatusCode();
        throw BaseException(kAccessFailure,
                            QStringLiteral("访问异常,返回码不是200:%1").arg(request->responseStatusCode()), {});
    }
    return CatalogueJson::parseObject(request->responseData());
}

OtherAccountRep UserOperationModel::accountReply(const QVariantMap& fields) const
{
    // Returned as constructed when the reply cannot be decoded, so the caller sees the record's
    // initial values and no exception.
    OtherAccountRep rep;
    const std::optional<QJsonObject> reply = doPost(fields);
    if (!reply) {
        qCWarning(lcAccount) << "open-id reply is no JSON object";
        return rep;
    }
    rep.status = qint32(CatalogueJson::intValue(*reply, QStringLiteral("status")));
    rep.error = CatalogueJson::text(*reply, QStringLiteral("error"));
    rep.uid = CatalogueJson::text(*reply, QStringLiteral("uid"));
    rep.sign = CatalogueJson::text(*reply, QStringLiteral("sign"));
    return rep;
}

OtherAccountRep UserOperationModel::verifyOpenID(const QString& openId, qint32 partnerId) const
{
    return accountReply(UserOpHttpDao::openIdFields("412", openId, partnerId));
}

OtherAccountRep UserOperationModel::registOpenID(const QString& openId, const QString& nickName,
                                                 qint32 partnerId) const
{
    return accountReply(UserOpHttpDao::registerFields(openId, nickName, partnerId));
}

GetUserInfoRep UserOperationModel::loginWithUid(const QString& uid, const QString& sign) const
{
    GetUserInfoRep rep;
    try {
        const std::optional<QJsonObject> reply = doPost(UserOpHttpDao::signLoginFields(uid, sign));
        if (!reply) {
            qCWarning(lcAccount) << "sign-token login reply is no JSON object";
            rep.status = kFailed;
            rep.error = QStringLiteral("服务器返回数据异常");
            return rep;
        }
        rep.status = qint32(CatalogueJson::intValue(*reply, QStringLiteral("status")));
        rep.error = CatalogueJson::text(*reply, QStringLiteral("error"));
        // Any other status goes back as the service sent it, with its error text and an untouched
        // userInfo; none of the follow-up steps run.
        if (rep.status == 1) {
            rep.userInfo = AccountLogin::userInfoFromReply(*reply, false);
            afterLoginSuccessEvent(rep.userInfo);
        }
    } catch (const BaseException& e) {
        rep.status = kFailed;
        rep.error = e.reason();
    } catch (const std::exception& e) {
        qCWarning(lcAccount) << "sign-token login failed:" << e.what();
        rep.status = kFailed;
        rep.error = QString::fromUtf8(e.what());
    }
    return rep;
}

void UserOperationModel::afterLoginSuccessEvent(const NetUserInfo& user) const
{
    // The record is stored before the notifications go out, so observers that read the
    // process-wide user find the new one.
    AccountLogin::storeLoggedInUser(user);
    const auto center = platform::NotificationCenter::defaultCenter();
    center->post(QStringLiteral("update_user_right"));
    center->post(QStringLiteral("user_query_user_vip_gift"));
    // The previous picture is dropped before the login flag is raised, so it is not taken for the
    // new user's while the download below runs.
    LoginOutcome::dropHeadImage();
    isLoginSucceed = true;
    LoginReports::loginSucceeded(user);
    qCInfo(lcAccount) << "logged in as user" << user.userID;
    // This waits for the download, so the user is remembered only after it has ended.
    LoginOutcome::loadHeadImage(user.headImageUrl);
    LoginOutcome::rememberUser(user);
}
