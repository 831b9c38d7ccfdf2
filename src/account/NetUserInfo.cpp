/*
 * Implements the user record's partial reset, its cloud limits, a copy that spares one flag, and
 * the conversion to and from a QVariantMap. The two map methods must agree key by key, because
 * each field is looked up under the name it was written with. isInitFromLocal stays out of the
 * map, since it tells where a record came from: the reader sets it and copyFromUserInfo keeps the
 * target's own.
 */
#include "account/NetUserInfo.h"

void NetUserInfo::reSet()
{
    // isLogin() takes "0" as well as an empty id for nobody, so this line alone logs the record
    // out.
    userID = QStringLiteral("0");
    userVIPType = kNoVipType;
    vipbegin = 0;
    vipexpire = 0;
    nickName = QStringLiteral("");
    isAutoLogin = false;
}

namespace {

// The span joins isDiamondUser (1 and 2) and isGoldUser (3 and 4); 0 and kNoVipType, 65530, fall
// outside it.
bool isVipType(quint32 type) { return type >= 1 && type <= 4; }

} // namespace

qint32 NetUserInfo::userCloudCount() const
{
    // The type is tested before the flag: type 3 with userisVIP 0 gives -1 and not 1000.
    if (isVipType(userVIPType))
        return -1;
    return userisVIP == 0 ? 1000 : 0;
}

quint32 NetUserInfo::userCloudSize() const
{
    // 104857600 is 100 * 1024 * 1024 bytes and 5242880 is 5 * 1024 * 1024.
    if (isVipType(userVIPType))
        return 104857600;
    return userisVIP == 0 ? 5242880 : 0;
}

void NetUserInfo::copyFromUserInfo(const NetUserInfo& other)
{
    // Set aside first, because the whole-record assignment overwrites it too.
    const bool local = isInitFromLocal;
    *this = other;
    isInitFromLocal = local;
}

QVariantMap NetUserInfo::transformToDictionay() const
{
    QVariantMap d;
    // Skips null texts but writes empty ones, so the difference survives the trip through the map:
    // an absent key is read back as a null text.
    const auto text = [&d](const char* key, const QString& value) {
        if (!value.isNull())
            d.insert(QLatin1String(key), value);
    };
    text("userID", userID);
    text("userName", userName);
    d.insert(QStringLiteral("grade"), grade);
    text("email", email);
    d.insert(QStringLiteral("musicCage"), musicCage);
    d.insert(QStringLiteral("errorCode"), errorCode);
    text("headImageUrl", headImageUrl);
    d.insert(QStringLiteral("userisVIP"), userisVIP);
    text("userSign", userSign);
    text("userVIPexpireData", userVIPexpireData);
    d.insert(QStringLiteral("userVIPType"), userVIPType);
    text("vipTypeName", vipTypeName);
    d.insert(QStringLiteral("vipbegin"), vipbegin);
    d.insert(QStringLiteral("vipexpire"), vipexpire);
    d.insert(QStringLiteral("vipcheckout"), vipcheckout);
    text("nickName", nickName);
    d.insert(QStringLiteral("isAutoLogin"), isAutoLogin);
    return d;
}

NetUserInfo NetUserInfo::getUserInfoWithDictionary(const QVariantMap& d)
{
    // A missing "userID" becomes a null text and not the default "0"; isLogin() is false for both.
    const auto text = [&d](const char* key) {
        const QVariant v = d.value(QLatin1String(key));
        return v.isValid() ? v.toString() : QString();
    };
    // A missing key or text that is no number gives 0. A map without "userVIPType" therefore
    // yields type 0 and not kNoVipType, and isVipType refuses both.
    const auto number = [&d](const char* key) { return d.value(QLatin1String(key)).toLongLong(); };
    NetUserInfo u;
    u.userID = text("userID");
    u.userName = text("userName");
    u.grade = qint32(number("grade"));
    u.email = text("email");
    u.musicCage = qint32(number("musicCage"));
    u.errorCode = qint32(number("errorCode"));
    u.headImageUrl = text("headImageUrl");
    u.userisVIP = qint32(number("userisVIP"));
    u.userSign = text("userSign");
    u.userVIPexpireData = text("userVIPexpireData");
    u.userVIPType = quint32(number("userVIPType"));
    u.vipTypeName = text("vipTypeName");
    u.vipbegin = number("vipbegin");
    u.vipexpire = number("vipexpire");
    u.vipcheckout = quint32(number("vipcheckout"));
    u.nickName = text("nickName");
    u.isAutoLogin = d.value(QStringLiteral("isAutoLogin")).toBool();
    u.isInitFromLocal = true;
    return u;
}

QString NetUserInfo::description() const
{
    return QStringLiteral("id=%1 userName=%2 grade=%3 email=%4").arg(userID, userName).arg(grade).arg(email);
}
