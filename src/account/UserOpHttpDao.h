#pragma once

#include "account/NetUserInfo.h"
#include "account/UserSign.h"
#include "settings/BaseHttpDao.h"

// The synchronous client of the user service's account requests: logins by password or sign
// token and the open-id verification and registration. Every value from outside is escaped in
// the form; the keys are made over the values as given.
class UserOpHttpDao : public BaseHttpDao {
public:
    // Replies are received up to the JSON reader's bound.
    UserOpHttpDao();

    NetUserInfo loginThrowHttpExceptionWithUserName(const QString& name, const QString& password,
                                                    const QVariantMap& header) const;
    NetUserInfo loginThrowHttpExceptionWithUid(const QString& uid, const QString& sign,
                                               const QVariantMap& header) const;
    UserSign verifyThrowHttpExceptionOpenID(const QString& openId, qint32 partnerId, const QVariantMap& header) const;
    UserSign registThrowHttpExceptionWithOpenID(const QString& openId, const QString& nickName, qint32 partnerId,
                                                const QVariantMap& header) const;

    // Status 1 gives the record; any other status raises with the status and the "error" text,
    // a reply that is no JSON object raises with code 0.
    static NetUserInfo dataToNetUserInfoThrowHttpException(const QByteArray& reply);
    static UserSign dataToUserSignThrowHttpException(const QByteArray& reply);

    // The configured "userlogin" address, else the built-in one.
    static QString loginUrl();

    // The form fields of the sign-token login ("404"), the open-id verification ("412", cmd)
    // and the open-id registration ("415").
    static QVariantMap signLoginFields(const QString& uid, const QString& sign);
    static QVariantMap openIdFields(const char* cmd, const QString& openId, qint32 partnerId);
    static QVariantMap registerFields(const QString& openId, const QString& nickName, qint32 partnerId);
};
