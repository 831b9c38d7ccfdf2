/*
 * Builds the registration address and forms and reads the registration reply. registerPostData
 * takes the three-argument form and enciphers it, while the four-argument overload gives a clear
 * form that includes the repeated password. Both sign the unescaped name with the key salt.
 * Nothing is kept between calls.
 */
#include "account/AccountRegister.h"

#include "account/AccountLogin.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "foundation/StringTool.h"

QString AccountRegister::registerURL()
{
    return AccountLogin::configuredCommandURL(QStringLiteral("userregister"), 401);
}

QString AccountRegister::registerPostInfo(const QString& name, const QString& password, const QString& email)
{
    return QStringLiteral("username=%1&nickname=&password=%2&email=%3&key=%4&plat=%5&version=%6&imei=%7")
        .arg(StringTool::ReToURLStr(name), StringTool::ReToURLStr(password), StringTool::ReToURLStr(email),
             NSStringMD5::md5(name + AccountLogin::keySalt()), AccountLogin::servicePlat(),
             StatisticInfo::appVersion(), OAURLEncodingAdditions::utf8Encoding(email));
}

QString AccountRegister::registerPostInfo(const QString& name, const QString& password, const QString& passwordAgain,
                                          const QString& email)
{
    // A function pointer used as a short name; the digest below takes the plain name, not the
    // escaped one.
    const auto esc = OAURLEncodingAdditions::utf8Encoding;
    return QStringLiteral("&username=%1&password=%2&confirm=%3&email=%4&plat=%5&key=%6")
        .arg(esc(name), esc(password), esc(passwordAgain), esc(email), AccountLogin::servicePlat(),
             NSStringMD5::md5(name + AccountLogin::keySalt()));
}

QByteArray AccountRegister::registerPostData(const QString& name, const QString& password,
                                             const QString& /*confirmation*/, const QString& email)
{
    // Passing three arguments selects the overload without the confirmation, so comparing the two
    // passwords is left to the caller.
    return MXCommonTools::userInfoEncrypt(registerPostInfo(name, password, email));
}

RegisterResponseInfo AccountRegister::tokenLoginRespose(const QByteArray& inflated)
{
    RegisterResponseInfo r;
    // Preset for the early return below; once the reply decodes, this text is replaced in every
    // case.
    r.errInfo = QStringLiteral("服务繁忙，请稍候");
    const auto json = CatalogueJson::parseObject(inflated);
    if (!json)
        return r;
    r.bSuccess = CatalogueJson::intValue(*json, "status") == 1;
    // A reply without "error" leaves a null text: {"status":1} gives bSuccess true and no busy
    // message.
    r.errInfo = json->contains(QLatin1String("error")) ? CatalogueJson::text(*json, "error") : QString();
    r.userID = CatalogueJson::text(*json, "uid");
    return r;
}
