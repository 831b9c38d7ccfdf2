#pragma once

#include <QString>
#include <QVariantMap>

// The record of a user as the user service describes it. A plain value: the process-wide record
// lives in UserOpBLL, which hands readers copies. Texts the service did not give are null.
struct NetUserInfo {
    static constexpr quint32 kNoVipType = 65530;

    QString userID = QStringLiteral("0");
    QString userName;
    qint32 grade = 0;
    QString email;
    qint32 musicCage = 0;
    qint32 errorCode = 0;
    QString headImageUrl;
    qint32 userisVIP = 0;
    QString userSign;
    QString userVIPexpireData;
    quint32 userVIPType = kNoVipType;
    QString vipTypeName;
    qint64 vipbegin = 0;
    qint64 vipexpire = 0;
    quint32 vipcheckout = 0;
    QString nickName = QStringLiteral("");
    bool isAutoLogin = false;
    bool isInitFromLocal = false;

    // Back to "nobody logged in": the id, VIP type and span, nickname and automatic-login flag;
    // every other field keeps the previous user's value.
    void reSet();

    bool isLogin() const { return !userID.isEmpty() && userID != QLatin1String("0"); }
    bool isGoldUser() const { return userVIPType == 3 || userVIPType == 4; }
    bool isDiamondUser() const { return userVIPType == 1 || userVIPType == 2; }
    // Songs the cloud lists may hold: -1 (no limit) for VIP types 1 to 4, else 1000 without the
    // VIP flag and 0 with it.
    qint32 userCloudCount() const;
    // Cloud capacity in bytes by the same rule.
    quint32 userCloudSize() const;

    // Every field except isInitFromLocal.
    void copyFromUserInfo(const NetUserInfo& other);

    // The saved form: seventeen keys named like the fields; a text without a value is left out.
    QVariantMap transformToDictionay() const;
    // A record read from the saved form, isInitFromLocal set; missing keys give empty fields.
    static NetUserInfo getUserInfoWithDictionary(const QVariantMap& dict);

    // "id=.. userName=.. grade=.. email=..".
    QString description() const;

    bool operator==(const NetUserInfo&) const = default;
};
