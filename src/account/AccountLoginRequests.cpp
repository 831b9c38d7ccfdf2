/*
 * Builds the request forms of the account services beyond the plain login and turns the
 * user-information reply into a record. Each form is made in the same way: a digest is taken over
 * the raw values joined in a fixed order plus a salt, then the values are put into the text, those
 * the user typed in escaped form. The builders send nothing and share one piece of state, the
 * verification number type. The reply parser also writes the process-wide user record.
 */
#include "account/AccountLogin.h"

#include "account/AccountLog.h"
#include "account/UserMessageInfoFactory.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"

#include <atomic>

namespace {

// Atomic, so that setting the type on one thread while another builds a form is no data race.
std::atomic<int> g_verificationNumberType{0};

QString escapedValue(const QString& text) { return OAURLEncodingAdditions::utf8Encoding(text); }
// The salt goes after the joined values; the digest changes with their order, so each builder must
// keep its own order.
QString signedByLogin(const QString& text) { return NSStringMD5::md5(text + AccountLogin::loginSalt()); }
QString signedByKey(const QString& text) { return NSStringMD5::md5(text + AccountLogin::keySalt()); }

// "key=…&uid=…&version=…&imei=…&plat=…&cmd=…&nettype=…", the form most services share.
QString userCommand(const QString& key, const QString& userId, const QString& imei, int cmd)
{
    // All values go into one arg call, which fills the markers in a single pass. With chained
    // calls, an escape such as %20 inside an earlier value would be taken for a place marker and
    // overwritten by a later one.
    return QStringLiteral("key=%1&uid=%2&version=%3&imei=%4&plat=%5&cmd=%6&nettype=%7")
        .arg(key, escapedValue(userId), StatisticInfo::appVersion(), imei, AccountLogin::servicePlat(), QString::number(cmd),
             StatisticInfo::networkType());
}

} // namespace

QString AccountLogin::loginPostInfo(const QString& name, const QString& password)
{
    return QStringLiteral("key=%1&username=%2&password=%3&plat=%4")
        .arg(signedByKey(name), escapedValue(name), escapedValue(password), AccountLogin::servicePlat());
}

QString AccountLogin::loginPostInfoWithNetType(const QString& name, const QString& password, const QString& imei)
{
    const QString version = StatisticInfo::appVersion();
    // The same version text fills both "version" and "ver". The digest comes from loginKey, so it
    // covers name, password and imei rather than the name alone.
    return QStringLiteral("key=%1&username=%2&password=%3&version=%4&imei=%5&plat=%6&ver=%7&nettype=%8")
        .arg(AccountLogin::loginKey(name, password, imei), escapedValue(name), escapedValue(password), version, imei, AccountLogin::servicePlat(), version,
             StatisticInfo::networkType());
}

QString AccountLogin::getUserMessagePostInfo(const QString& userId, const QString& imei)
{
    return userCommand(signedByLogin(userId + imei), userId, imei, 405);
}

QString AccountLogin::getBindingEmailPostInfo(const QString& userId, const QString& imei, const QString& email,
                                              const QString& nickName)
{
    // The extra fields are appended to the finished text, so the common part is not scanned for
    // markers a second time.
    return userCommand(signedByLogin(userId + email + imei), userId, imei, 407)
        + QStringLiteral("&nickname=%1&email=%2").arg(escapedValue(nickName), escapedValue(email));
}

QString AccountLogin::getSendPhoneVerificationPostInfo(const QString& userId, const QString& imei, const QString& phone)
{
    // Read once, so that the signed type and the sent one agree even if another thread changes it
    // meanwhile. For phone 555, type 0 and imei 123 the digest is made over "5550123" and the
    // login salt.
    const int type = verificationNumberType();
    return userCommand(signedByLogin(phone + QString::number(type) + imei), userId, imei, 409)
        + QStringLiteral("&type=%1&phone=%2").arg(QString::number(type), escapedValue(phone));
}

QString AccountLogin::getAccountIsHavePostInfo(const QString& account, const QString& imei)
{
    // Carries no uid, since the question is about an account name; it is signed with the key salt,
    // unlike the forms made by userCommand.
    return QStringLiteral("key=%1&account=%2&version=%3&imei=%4&plat=%5&cmd=414&nettype=%6")
        .arg(signedByKey(account + imei), escapedValue(account), StatisticInfo::appVersion(), imei, AccountLogin::servicePlat(),
             StatisticInfo::networkType());
}

QString AccountLogin::getModifyNickNamePostInfo(const QString& nickName, const QString& imei, const QString& userId)
{
    return QStringLiteral("key=%1&nickname=%2&version=%3&imei=%4&plat=%5&cmd=410&nettype=%6&uid=%7")
        .arg(signedByLogin(userId + nickName + imei), escapedValue(nickName), StatisticInfo::appVersion(), imei, AccountLogin::servicePlat(),
             StatisticInfo::networkType(), escapedValue(userId));
}

QString AccountLogin::getPhoneBindingPostInfo(const QString& userId, const QString& imei, const QString& phone,
                                              const QString& captcha)
{
    return userCommand(signedByLogin(userId + phone + captcha + imei), userId, imei, 408)
        + QStringLiteral("&phone=%1&captcha=%2").arg(escapedValue(phone), escapedValue(captcha));
}

int AccountLogin::verificationNumberType() { return g_verificationNumberType; }

void AccountLogin::setVerificationNumberType(int type) { g_verificationNumberType = type; }

UserMessageInfo AccountLogin::tokenUserMessageRespose(const QByteArray& inflated)
{
    UserMessageInfo info;
    const auto json = CatalogueJson::parseObject(inflated);
    // The status is read only once the reply has decoded. A reply with status 0 and errorcode 105
    // gives "nores" with 105, unreadable bytes give "nores" with 0.
    if (!json || CatalogueJson::intValue(*json, "status") != 1) {
        info.userID = QStringLiteral("nores");
        info.errorCode = json ? qint32(CatalogueJson::intValue(*json, "errorcode")) : 0;
        qCWarning(lcAccount) << "user information refused or unreadable, error" << info.errorCode;
        return info;
    }
    // Assigns just the base part of the record; the phone and e-mail fields are filled below.
    // musicCage has to be cleared after this assignment, which would otherwise overwrite it.
    static_cast<NetUserInfo&>(info) = userInfoFromReply(*json, false);
    info.musicCage = 0;
    const auto text = [&json](const char* key) {
        // A missing key gives a null text.
        return json->contains(QLatin1String(key)) ? CatalogueJson::text(*json, key) : QString();
    };
    info.userPhone = text("phone");
    info.userloginemail = text("loginemail");
    const QString secure = text("secureemail");
    // The service can send the literal word "(null)" for an address that is not set; it becomes an
    // empty text so that it is not taken for an address.
    info.usersecureemail = secure == QLatin1String("(null)") ? QStringLiteral("") : secure;
    info.userPhoneVerificathionNumber.clear();
    info.userEmailVerificathionNumber.clear();
    // Stored last, so that the process-wide record receives the completed fields, and not reached
    // for a refused reply.
    UserMessageInfoFactory::store(info);
    return info;
}
