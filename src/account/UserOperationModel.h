#pragma once

#include "account/GetUserInfoRep.h"
#include "account/OtherAccountRep.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

// A second, self-contained client of the user service that answers reply records instead of
// raising: the open-id verification and registration and the sign-token login. Every call posts
// on the calling thread and waits (up to 13 s), so it must not run on the main thread.
//
// The open-id requests let the transport failure (BaseException "网络访问异常") reach the
// caller; the login turns every failure into status 2 with a text.
class UserOperationModel {
public:
    static constexpr int kTimeOutSeconds = 13;
    // The status of a login that failed before the service answered it.
    static constexpr qint32 kFailed = 2;

    OtherAccountRep verifyOpenID(const QString& openId, qint32 partnerId) const;
    OtherAccountRep registOpenID(const QString& openId, const QString& nickName, qint32 partnerId) const;
    GetUserInfoRep loginWithUid(const QString& uid, const QString& sign) const;

    // What a successful login changes: the saved and process-wide user record, the login flag,
    // the head image, the login reports and the remembered user (its sign token to the secret
    // store). Posts "update_user_right" and "user_query_user_vip_gift" on this thread; blocks
    // while the head image downloads.
    void afterLoginSuccessEvent(const NetUserInfo& user) const;

    // The configured "userlogin" address; "" without a server configuration (no built-in one).
    static QString host_url();
    // The decoded reply, or nothing when it is no JSON object. Raises BaseException on a failed
    // exchange or a status other than 200.
    std::optional<QJsonObject> doPost(const QVariantMap& fields) const;

private:
    OtherAccountRep accountReply(const QVariantMap& fields) const;
};
