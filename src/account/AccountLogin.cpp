/*
 * Builds the addresses and request bodies for logging in by password or by sign, and turns the
 * service's JSON replies into a NetUserInfo. A failed login is not an exception or an empty
 * result: it is a record whose userID is "nores", with the error code that failureText words for
 * the user. tokenLoginRespose runs the whole reply path: it parses, stores the user and then posts
 * the notifications. Addresses and salts come from the catalogue configuration, so they can differ
 * between calls.
 */
#include "account/AccountLogin.h"
#include "account/AccountLog.h"

#include "account/LoginFlags.h"
#include "account/UserOpBLL.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "cloud/CloudRecordReader.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "foundation/Str.h"
#include "foundation/StringTool.h"
#include "platform/NotificationCenter.h"

namespace {

qint64 beijingSeconds(const QString& text)
{
    return Str::dateToBeijingTimestamp(Str::stringToDate(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace

QString AccountLogin::loginSalt() { return CatalogueConfig::setting(kLoginSaltKey, kLoginSaltDefault); }

QString AccountLogin::keySalt() { return CatalogueConfig::setting(kKeySaltKey, kKeySaltDefault); }

// Unlike configuredCommandURL, this falls back to a default address when the configuration names
// none.
QString AccountLogin::userServiceAddress()
{
    const QString configured = CatalogueConfig::configValue(QStringLiteral("userlogin"));
    return configured.isEmpty() ? CatalogueConfig::defaultAddress(kUserServicePath) : configured;
}

QString AccountLogin::loginURL()
{
    // Without this test the fallback in userServiceAddress would hand out the default address
    // before the configuration is there. Callers get an empty address instead.
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    return userServiceAddress() + QStringLiteral("?cmd=404");
}

QString AccountLogin::phoneRegisteURL() { return configuredCommandURL(QStringLiteral("userlogin"), 406); }

QString AccountLogin::configuredCommandURL(const QString& key, int command)
{
    const QString address = CatalogueConfig::configValue(key);
    return address.isEmpty() ? QStringLiteral("") : address + QStringLiteral("?cmd=%1").arg(command);
}

// Passing through a number normalises the value: "05" becomes "5", and text that is no number
// becomes "0".
QString AccountLogin::servicePlat() { return QString::number(StatisticInfo::urlplat().toInt()); }

// The hash covers the raw values in this order, with the salt last, while loginPostInfo sends the
// same values escaped. Hashing the escaped forms would give another key.
QString AccountLogin::loginKey(const QString& name, const QString& password, const QString& imei)
{
    return NSStringMD5::md5(name + password + imei + loginSalt());
}

QString AccountLogin::loginPostInfo(const QString& name, const QString& password, const QString& imei)
{
    // All values go into one arg call, which fills the markers in a single pass. Chained calls
    // would take an escape such as %20 inside an already inserted name for a marker.
    return QStringLiteral("username=%1&password=%2&plat=%3&version=%4&imei=%5&key=%6")
        .arg(StringTool::ReToURLStr(name), StringTool::ReToURLStr(password), servicePlat(), StatisticInfo::appVersion(),
             StringTool::ReToURLStr(imei), loginKey(name, password, imei));
}

QByteArray AccountLogin::loginPostData(const QString& name, const QString& password, const QString& imei)
{
    return MXCommonTools::userInfoEncrypt(loginPostInfo(name, password, imei));
}

QString AccountLogin::deviceCode() { return NSStringMD5::md5Decimal(StatisticInfo::udid()); }

QString AccountLogin::autologinPostInfo(const QString& userId, const QString& sign, const QString& imei)
{
    const QString version = StatisticInfo::appVersion();
    return QStringLiteral("key=%1&uid=%2&sign=%3&version=%4&imei=%5&plat=%6&ver=%7&nettype=%8")
        .arg(NSStringMD5::md5(userId + sign + imei + loginSalt()), OAURLEncodingAdditions::utf8Encoding(userId),
             OAURLEncodingAdditions::utf8Encoding(sign), version, imei, servicePlat(), version,
             StatisticInfo::networkType());
}

// A refusal carries only "nores" and the error code. A reply that is not a JSON object gets code
// 0, which failureText words like any unknown code; status 0 with errorcode 107 keeps 107.
NetUserInfo AccountLogin::parseLoginReply(const QByteArray& inflated, bool autoLogin)
{
    NetUserInfo u;
    const auto json = CatalogueJson::parseObject(inflated);
    if (!json || CatalogueJson::intValue(*json, "status") != 1) {
        u.userID = QStringLiteral("nores");
        u.errorCode = json ? qint32(CatalogueJson::intValue(*json, "errorcode")) : 0;
        return u;
    }
    NetUserInfo user = userInfoFromReply(*json, autoLogin);
    // A success that names no user could only go on as user 0: the cloud lists would be synced
    // for nobody's account and the next start would log in with no id. It fails as a refusal.
    if (CloudRecordReader::userIDFromText(user.userID) == 0) {
        qCWarning(lcAccount) << "login reply without a user id refused";
        // Nothing has been filled into u so far, so the refused reply's other fields do not reach
        // the caller.
        u.userID = QStringLiteral("nores");
        u.errorCode = user.errorCode;
        return u;
    }
    return user;
}

// Tells an unreadable reply from a refusal by the service, which parseLoginReply both reports as
// "nores".
bool AccountLogin::isReadableReply(const QByteArray& inflated)
{
    return CatalogueJson::parseObject(inflated).has_value();
}

NetUserInfo AccountLogin::userInfoFromReply(const QJsonObject& j, bool autoLogin)
{
    NetUserInfo u;
    // An absent key gives a null text without going through CatalogueJson::text.
    const auto text = [&j](const char* key) {
        return j.contains(QLatin1String(key)) ? CatalogueJson::text(j, key) : QString();
    };
    u.userID = text("uid");
    u.userName = text("username");
    u.grade = qint32(CatalogueJson::intValue(j, "grade"));
    u.email = text("email");
    u.errorCode = qint32(CatalogueJson::intValue(j, "errorcode"));
    u.headImageUrl = text("icon");
    u.userSign = text("sign");
    u.userVIPexpireData = text("vipexpire");
    u.userVIPType = quint32(CatalogueJson::intValue(j, "viptype"));
    u.vipcheckout = quint32(CatalogueJson::intValue(j, "vipcheckout"));
    u.vipbegin = beijingSeconds(text("vipbegin"));
    // The expiry is kept twice: as the text received and, here, as seconds with the text read as
    // Beijing time.
    u.vipexpire = beijingSeconds(text("vipexpire"));
    u.vipTypeName = text("viptypename");
    u.userisVIP = qint32(CatalogueJson::intValue(j, "isvip"));
    u.nickName = text("nickname");
    u.musicCage = qint32(CatalogueJson::intValue(j, "musicage"));
    u.isInitFromLocal = false;
    u.isAutoLogin = autoLogin;
    return u;
}

NetUserInfo AccountLogin::tokenLoginRespose(const QByteArray& inflated)
{
    NetUserInfo u = parseLoginReply(inflated, g_isautologiin);
    if (u.userID == QLatin1String("nores"))
        return u;
    // Stored before the notifications go out, so an observer that reads the saved user finds the
    // new one.
    storeLoggedInUser(u);
    const auto center = platform::NotificationCenter::defaultCenter();
    center->post(QStringLiteral("update_user_right"));
    center->post(QStringLiteral("user_query_user_vip_gift"));
    return u;
}

void AccountLogin::storeLoggedInUser(const NetUserInfo& user)
{
    // The file gets a copy with the sign removed, whereas the shared user info is given the record
    // with its sign. Clearing the sign on the original would lose it for both.
    NetUserInfo saved = user;
    saved.userSign = QString();
    UserOpBLL::saveUserInfo(saved, QLatin1String(UserOpBLL::kUserInfoFile));
    UserOpBLL::copyToShareUserInfo(user);
}

// Three codes share the text for an unknown user name; codes not listed, 0 among them, get the
// text for a busy service.
QString AccountLogin::failureText(qint32 errorCode)
{
    switch (errorCode) {
    case 107: return QStringLiteral("密码错误");
    case 103:
    case 105:
    case 106: return QStringLiteral("用户名不存在");
    case 100: return QStringLiteral("登录失败");
    default: return QStringLiteral("服务繁忙");
    }
}
