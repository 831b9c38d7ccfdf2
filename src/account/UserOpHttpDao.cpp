/*
 * Builds the forms of the user service's account requests, posts them synchronously and turns the
 * replies into records or exceptions. Each request goes through the same path: a field builder
 * makes the form, the base class posts it to loginUrl(), and a converter checks the status before
 * it reads the data. The field builders and converters are static and keep no state, so other
 * clients can use them without an instance.
 */
#include "account/UserOpHttpDao.h"

#include "account/AccountLogin.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "foundation/StringTool.h"
#include "settings/HttpException.h"

namespace {

// The common gate of both converters: what it returns is a decoded object whose status is 1. The
// status travels as the exception's unsigned code, so a reply with status 5 raises code 5 and a
// negative status would wrap to a large number.
QJsonObject statusOneOrThrow(const QByteArray& reply)
{
    const auto json = CatalogueJson::parseObject(reply);
    if (!json)
        throw HttpException(0, QString());
    const qint64 status = CatalogueJson::intValue(*json, "status");
    if (status != 1)
        throw HttpException(quint32(status), CatalogueJson::text(*json, "error"));
    return *json;
}

} // namespace

UserOpHttpDao::UserOpHttpDao() { setMaxReplyBytes(CatalogueJson::kMaxReplyBytes); }

QVariantMap UserOpHttpDao::openIdFields(const char* cmd, const QString& openId, qint32 partnerId)
{
    // The key covers the open id, the partner number in decimal and the salt, joined without
    // separators: "abc" and 7 give the MD5 of "abc7" followed by the salt. The partner number in
    // the form has to be the same text.
    return {{QStringLiteral("cmd"), QLatin1String(cmd)},
            {QStringLiteral("openid"), openId},
            {QStringLiteral("partnerid"), QString::number(partnerId)},
            {QStringLiteral("key"), NSStringMD5::md5(openId + QString::number(partnerId) + AccountLogin::keySalt())},
            {QStringLiteral("plat"), StatisticInfo::urlplat()},
            {QStringLiteral("version"), StatisticInfo::appVersion()}};
}

QVariantMap UserOpHttpDao::signLoginFields(const QString& uid, const QString& sign)
{
    // Read once, so that the "imei" field and the key are made from the same device text. The key
    // joins uid, sign, device and salt in that order; changing the order changes the key.
    const QString device = StatisticInfo::udid();
    return {{QStringLiteral("cmd"), QStringLiteral("404")},
            {QStringLiteral("uid"), uid},
            {QStringLiteral("sign"), sign},
            {QStringLiteral("imei"), device},
            {QStringLiteral("plat"), StatisticInfo::urlplat()},
            {QStringLiteral("version"), StatisticInfo::appVersion()},
            {QStringLiteral("key"), NSStringMD5::md5(uid + sign + device + AccountLogin::loginSalt())}};
}

QString UserOpHttpDao::loginUrl() { return AccountLogin::userServiceAddress(); }

NetUserInfo UserOpHttpDao::loginThrowHttpExceptionWithUserName(const QString& name, const QString& password,
                                                               const QVariantMap& header) const
{
    const QString device = StatisticInfo::udid();
    const QString text = AccountLogin::loginPostInfo(name, password, device);
    // Name, password and device travel inside the encrypted "crypt" text; only the command stands
    // beside it in the form.
    const QVariantMap fields{{QStringLiteral("crypt"), QString::fromUtf8(MXCommonTools::userInfoEncryptNew(text))},
                             {QStringLiteral("cmd"), QStringLiteral("404")}};
    return dataToNetUserInfoThrowHttpException(doPostThrowHttpExceptionWithUrl(loginUrl(), fields, header));
}

NetUserInfo UserOpHttpDao::loginThrowHttpExceptionWithUid(const QString& uid, const QString& sign,
                                                          const QVariantMap& header) const
{
    return dataToNetUserInfoThrowHttpException(
        doPostThrowHttpExceptionWithUrl(loginUrl(), signLoginFields(uid, sign), header));
}

UserSign UserOpHttpDao::verifyThrowHttpExceptionOpenID(const QString& openId, qint32 partnerId,
                                                       const QVariantMap& header) const
{
    return dataToUserSignThrowHttpException(
        doPostThrowHttpExceptionWithUrl(loginUrl(), openIdFields("412", openId, partnerId), header));
}

UserSign UserOpHttpDao::registThrowHttpExceptionWithOpenID(const QString& openId, const QString& nickName,
                                                           qint32 partnerId, const QVariantMap& header) const
{
    return dataToUserSignThrowHttpException(
        doPostThrowHttpExceptionWithUrl(loginUrl(), registerFields(openId, nickName, partnerId), header));
}

QVariantMap UserOpHttpDao::registerFields(const QString& openId, const QString& nickName, qint32 partnerId)
{
    QVariantMap fields = openIdFields("415", openId, partnerId);
    // The nickname is added after the key is made, so the key does not cover it.
    fields.insert(QStringLiteral("nickname"), nickName);
    return fields;
}

NetUserInfo UserOpHttpDao::dataToNetUserInfoThrowHttpException(const QByteArray& reply)
{
    // Called only for its exceptions; the decoded object is dropped and the login parser reads the
    // raw reply again, so it sees nothing but status 1 replies.
    statusOneOrThrow(reply);
    return AccountLogin::parseLoginReply(reply, false);
}

UserSign UserOpHttpDao::dataToUserSignThrowHttpException(const QByteArray& reply)
{
    const QJsonObject json = statusOneOrThrow(reply);
    return {CatalogueJson::text(json, "uid"), CatalogueJson::text(json, "sign")};
}
