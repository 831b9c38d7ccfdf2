#pragma once

#include <QString>

#include <functional>

// The client identity sent with statistics reports and many service requests. The class
// operations answer the current values; an instance is a record of them frozen at its creation.
// Text operations that have no value answer a null QString. Two answers belong to higher layers
// and reach the identity through sources installed at start-up: the salt of the signature code
// (the settings) and the live counts of the play statistics (the statistics).
class StatisticInfo {
public:
    struct PlayCounts {
        qint32 play = 0;
        qint32 local = 0;
        qint32 complete = 0;
        double seconds = 0;
    };

    StatisticInfo();

    // The salt of the signature code ("clientSignSalt" of the settings).
    static void setSignSaltSource(std::function<QString()> source);
    // The live counts; an empty source (or none installed) counts 0.
    static void setPlayCountsSource(std::function<PlayCounts()> source);

    static QString appVersion(); // "1100"
    static QString plateFlag();  // "300", the platform code of the reports
    static QString urlplat();    // "3", the platform code of the service requests
    // Sets the process-wide channel code; called once at start-up.
    static void initChannelCode();
    static QString channelFlag(); // null until initChannelCode
    // The channel code file of the bundle ("ChannelCode.dat"); null when missing or not UTF-8.
    static QString readChannelCode();
    static QString udid(); // the device identifier, 40 hexadecimal digits
    static QString sysVer();
    static QString phoneModel();
    static QString getPreferredLanguage();
    // "3" when the default route goes over the mobile data network, else "2" (also offline).
    static QString networkType();
    // MD5 hex of the device identifier, the version and the client salt; signed without a salt
    // (and a log line) while no salt source is installed.
    static QString encryptCode();
    static QString locID();  // "0"
    static QString cellID(); // "0"
    static int screenWidth();
    static int screenHeight();
    static QString builtVersion(); // "CFBundleVersion" of the bundle's Info.plist

    // The live counts of the play statistics (0 while they do not exist).
    static qint32 playNum();
    static qint32 localPlayNum();
    static qint32 completePlayNum();
    static double playTotalTime();

    // Test support: back to the state before initChannelCode.
    static void resetChannelCode();

    // The record's fields. A field whose name is taken by a class operation carries "Value".
    QString plateFlagValue() const { return m_plateFlag; }
    QString channelFlagValue() const { return m_channelFlag; }
    QString version() const { return m_version; }
    QString udidValue() const { return m_udid; }
    QString networkTypeValue() const { return m_networkType; }
    QString encryptCodeValue() const { return m_encryptCode; }
    QString locIDValue() const { return m_locID; }
    QString cellIDValue() const { return m_cellID; }
    int screenWidthValue() const { return m_screenWidth; }
    int screenHeightValue() const { return m_screenHeight; }
    QString sysVerValue() const { return m_sysVer; }
    // Setters of the record's fields (nothing changes a record after it was filled, yet).
    void setPlateFlag(const QString& v) { m_plateFlag = v; }
    void setChannelFlag(const QString& v) { m_channelFlag = v; }
    void setVersion(const QString& v) { m_version = v; }
    void setUdid(const QString& v) { m_udid = v; }
    void setNetworkType(const QString& v) { m_networkType = v; }
    void setEncryptCode(const QString& v) { m_encryptCode = v; }
    void setLocID(const QString& v) { m_locID = v; }
    void setCellID(const QString& v) { m_cellID = v; }
    void setScreenWidth(int v) { m_screenWidth = v; }
    void setScreenHeight(int v) { m_screenHeight = v; }
    void setSysVer(const QString& v) { m_sysVer = v; }

private:
    QString m_plateFlag;
    QString m_channelFlag;
    QString m_version;
    QString m_udid;
    QString m_networkType;
    QString m_encryptCode;
    QString m_locID;
    QString m_cellID;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QString m_sysVer;
};
