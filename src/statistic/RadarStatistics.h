#pragma once

#include <QString>

#include <memory>

// Reports the steps of a song-recognition session, one GET per event to the configured "mxm"
// address. The values of the query are percent-escaped (model names hold spaces and brackets).
class RadarStatistics {
public:
    static std::shared_ptr<RadarStatistics> ShareStatistics();

    void SenStaticType(const QString& stype, const QString& mdkey);
    void SenStaticStart() { SenStaticType(QStringLiteral("1"), QString()); }
    void SenStaticAllSuccess(const QString& key) { SenStaticType(QStringLiteral("2"), key); }
    void SendStaticPlay(const QString& key) { SenStaticType(QStringLiteral("3"), key); }
    void SendStaticDownLoad(const QString& key) { SenStaticType(QStringLiteral("4"), key); }
    void SendStaticCollect(const QString& key) { SenStaticType(QStringLiteral("5"), key); }
    void SendStaticSongInfo(const QString& key) { SenStaticType(QStringLiteral("6"), key); }
    void SendStaticShare(const QString& key) { SenStaticType(QStringLiteral("7"), key); }
    void SendStaticNoneMusic(const QString& key) { SenStaticType(QStringLiteral("8"), key); }
    void SendStaticConnectFail(const QString& key) { SenStaticType(QStringLiteral("9"), key); }
    void SendStaticConnectBreak(const QString& key) { SenStaticType(QStringLiteral("10"), key); }
    void SendStaticRadarSuccess(const QString& key) { SenStaticType(QStringLiteral("11"), key); }

    // The query of an event.
    static QString query(const QString& stype, const QString& mdkey);
};
