/*
 * Turns counters, timings and result flags into events numbered by ttype. Most become a GET query
 * handed to sendEvent, which resolves the "tno" address and drops the event when there is no
 * address or no connection; the popup, push and P2P reports post a body instead. The checks in
 * front differ from event to event: ready state, sampling, the offline gate. Reports built from
 * counters clear them after the send call, so the next report covers only what came later.
 */
#include "statistic/StatisticMgr.h"

#include "settings/CdnProtocol.h"
#include "statistic/StatisticConfig.h"

// The query is appended to the address as it stands, so it must bring its own leading "?". Passing
// true for whenOffline does not get past the connection check here, and callers are not told when
// an event is dropped.
void StatisticMgr::sendEvent(const QString& query, const QString& tag, bool whenOffline)
{
    const QString base = UrlWithKey(QStringLiteral("tno"));
    if (base.isEmpty() || !connected())
        return;
    get(base + query, tag, whenOffline);
}

void StatisticMgr::sendUerLogin(const QString& userId)
{
    // sendEvent repeats the address and connection checks, but they are needed here too: without
    // them the flag below would be set for an event that is then dropped.
    if (offlineGate() || !m_bReady || UrlWithKey(QStringLiteral("tno")).isEmpty() || !connected())
        return;
    // sendStatiWhenGotInterface tests this flag and skips both login reports once it is set.
    setAlreadySentLoginSuccess(true);
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=100&uid=") + StatisticConfig::escaped(userId) + QStringLiteral("&platid=")
                  + r.plateFlagValue() + QStringLiteral("&ver=") + r.version() + QStringLiteral("&nettype=")
                  + r.networkTypeValue(),
              QStringLiteral("userLogin"), false);
}

void StatisticMgr::sendLyricMatchFail()
{
    // Returning here leaves the three lyric counters untouched, so they keep adding up until a
    // report can go out. Leaving the address and connection to sendEvent alone would clear them
    // for an event that was never sent.
    if (offlineGate() || !m_bReady || UrlWithKey(QStringLiteral("tno")).isEmpty() || !connected())
        return;
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=101&fail=") + QString::number(m_lyricSearchFailCount) + QStringLiteral("&platid=")
                  + r.plateFlagValue() + QStringLiteral("&total=") + QString::number(m_lyricSearchTotalCount)
                  + QStringLiteral("&ver=") + r.version() + QStringLiteral("&nettype=") + r.networkTypeValue()
                  + QStringLiteral("&netfail=") + QString::number(m_lyricSearchNetFailCount),
              QStringLiteral("lyricMatch"), false);
    m_lyricSearchFailCount = 0;
    m_lyricSearchTotalCount = 0;
    m_lyricSearchNetFailCount = 0;
}

void StatisticMgr::sendLyricSearch(const QString& searchText)
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    // The search text is free user input and must be escaped: a raw "&" in it would end the name
    // field and start a new one.
    sendEvent(QStringLiteral("?ttype=102&platid=") + r.plateFlagValue() + QStringLiteral("&name=")
                  + StatisticConfig::escaped(searchText) + QStringLiteral("&ver=") + r.version(),
              QStringLiteral("lyricSearch"), false);
}

void StatisticMgr::sendDownFail()
{
    // Clients outside the sample leave before the reset, so their download counters are neither
    // reported nor cleared by this method.
    if (!m_bReady || !m_bIsSamplingClient || UrlWithKey(QStringLiteral("tno")).isEmpty() || !connected())
        return;
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=103&total=") + QString::number(m_requestDownTotalCount)
                  + QStringLiteral("&platid=") + r.plateFlagValue() + QStringLiteral("&nettype=") + r.networkTypeValue()
                  + QStringLiteral("&fail=") + QString::number(m_downFailCount) + QStringLiteral("&ver=") + r.version(),
              QStringLiteral("downFail"), true);
    m_downFailCount = 0;
    m_requestDownTotalCount = 0;
}

// Common sender for the timing events. With sampled set, only sampling clients report; otherwise
// every ready client that passes the offline gate does.
void StatisticMgr::timeEvent(int number, int ms, const QString& tag, bool sampled)
{
    if (offlineGate() || !m_bReady || (sampled && !m_bIsSamplingClient))
        return;
    const StatisticInfo& r = m_statiInfo;
    const QString time = QStringLiteral("&time=") + QString::number(ms);
    const QString net = QStringLiteral("&nettype=") + r.networkTypeValue();
    // Event 104 names the time first; the others the network type.
    const QString fields = number == 104 || number >= 113 ? time + net : net + time;
    // Numbers from 113 up put the time first as well, so of the events sent below only 105 and 106
    // start with the network type. A search of 250 ms gives "?ttype=104&time=250&nettype=", then
    // the remaining fields.
    sendEvent(QStringLiteral("?ttype=") + QString::number(number) + fields + QStringLiteral("&platid=")
                  + r.plateFlagValue() + QStringLiteral("&ver=") + r.version(),
              tag, false);
}

void StatisticMgr::sendSearchCost(int ms) { timeEvent(104, ms, QStringLiteral("searchCost"), true); }
void StatisticMgr::sendLyricCasheCost(int ms) { timeEvent(105, ms, QStringLiteral("lyricCasheCost"), true); }
void StatisticMgr::sendFirstBufferingTime(int ms) { timeEvent(106, ms, QStringLiteral("firstBufferingCost"), true); }
void StatisticMgr::sendBillListGotTime(int ms) { timeEvent(113, ms, QStringLiteral("BillListGotTime"), false); }
void StatisticMgr::sendRaidoGotTime(int ms) { timeEvent(114, ms, QStringLiteral("RaidoGotTime"), false); }
void StatisticMgr::sendLyricGotTime(int ms) { timeEvent(115, ms, QStringLiteral("LyricGotTime"), false); }

void StatisticMgr::sendOnlinePlayNeedStopForBuffering()
{
    if (offlineGate() || !m_bReady || !m_bIsSamplingClient)
        return;
    int total = 0;
    int stops = 0;
    {
        // Both counters are copied under one lock so that they belong together. The lock ends with
        // this block, before the connection check and the send, so no other thread waits on it
        // during network work.
        std::lock_guard lock(m_onlineSongLock);
        total = m_onlinePlaySongCount;
        stops = m_onlinePlaySongPauseForBufferCount;
    }
    // With no online song counted there is nothing to put the stops in relation to, so no event is
    // sent and the counters stay as they are.
    if (total < 1 || UrlWithKey(QStringLiteral("tno")).isEmpty() || !connected())
        return;
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=107&total=") + QString::number(total) + QStringLiteral("&nettype=")
                  + r.networkTypeValue() + QStringLiteral("&platid=") + r.plateFlagValue() + QStringLiteral("&cache=")
                  + QString::number(stops) + QStringLiteral("&ver=") + r.version(),
              QStringLiteral("onlinePlayBuffering"), false);
    std::lock_guard lock(m_onlineSongLock);
    m_onlinePlaySongCount = 0;
    m_onlinePlaySongPauseForBufferCount = 0;
}

// Common sender for the two speed events. Unlike timeEvent it does not consult the offline gate,
// but it always requires a sampling client.
void StatisticMgr::speedEvent(int number, int kbPerSecond, const QString& tag)
{
    if (!m_bReady || !m_bIsSamplingClient)
        return;
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=") + QString::number(number) + QStringLiteral("&v=") + QString::number(kbPerSecond)
                  + QStringLiteral("&nettype=") + r.networkTypeValue() + QStringLiteral("&platid=") + r.plateFlagValue()
                  + QStringLiteral("&ver=") + r.version(),
              tag, true);
}

void StatisticMgr::sendDownloadSpeed(int kbPerSecond) { speedEvent(108, kbPerSecond, QStringLiteral("downloadSpeed")); }

void StatisticMgr::sendDownloadSpeedForHttp(int kbPerSecond)
{
    // The tag is the same as for event 108, so only the ttype number tells the two speeds apart.
    speedEvent(122, kbPerSecond, QStringLiteral("downloadSpeed"));
}

// Common sender for the failure events 109 to 112. The flag is passed on without a range check,
// and neither sampling nor the offline gate limits these events, only the ready state and the
// checks in sendEvent.
void StatisticMgr::flagEvent(int number, int flag, const QString& tag)
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    sendEvent(QStringLiteral("?ttype=") + QString::number(number) + QStringLiteral("&platid=") + r.plateFlagValue()
                  + QStringLiteral("&nettype=") + r.networkTypeValue() + QStringLiteral("&flag=")
                  + QString::number(flag) + QStringLiteral("&ver=") + r.version(),
              tag, true);
}

void StatisticMgr::sendKeySearchFail(int flag) { flagEvent(109, flag, QStringLiteral("keySearchFail")); }
void StatisticMgr::sendBillListFail(int flag) { flagEvent(110, flag, QStringLiteral("billListFail")); }
void StatisticMgr::sendRadioFail(int flag) { flagEvent(111, flag, QStringLiteral("RadioServiceFail")); }
void StatisticMgr::sendLyricServiceFail(int flag) { flagEvent(112, flag, QStringLiteral("LyricServiceFail")); }

void StatisticMgr::sendPopWinStati(int choice)
{
    if (offlineGate())
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // Choice 0 sends gradenum=1 and refusenum=0, choice 1 sends the reverse, and any other value
    // sends 0 for both while popnum stays 1. The fields come from static StatisticInfo calls, and
    // m_bReady is not consulted.
    post(config->getValueForKey(QStringLiteral("tno")),
         QStringLiteral("ttype=117&popnum=1&gradenum=") + QString::number(choice == 0 ? 1 : 0)
             + QStringLiteral("&refusenum=") + QString::number(choice == 1 ? 1 : 0) + QStringLiteral("&platid=")
             + StatisticInfo::plateFlag() + QStringLiteral("&ver=") + StatisticInfo::appVersion(),
         QStringLiteral("PopWinStati"), false);
}

void StatisticMgr::sendVersionUpdatePopWinStati(bool refused)
{
    if (offlineGate())
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // Exactly one of upgradenum and refusenum is 1, because both derive from the same bool.
    post(config->getValueForKey(QStringLiteral("tno")),
         QStringLiteral("ttype=119&popnum=1&upgradenum=") + QString::number(refused ? 0 : 1)
             + QStringLiteral("&refusenum=") + QString::number(refused ? 1 : 0) + QStringLiteral("&platid=")
             + StatisticInfo::plateFlag() + QStringLiteral("&ver=") + StatisticInfo::appVersion()
             + QStringLiteral("&nettype=") + StatisticInfo::networkType(),
         QStringLiteral("versionUpdatePopWinStati"), false);
}

void StatisticMgr::sendPushNotificationStatic(int type, int id, const QString& title)
{
    if (offlineGate())
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // Only the title is free text, so it alone is escaped; the two numbers cannot break the form
    // body.
    post(config->getValueForKey(QStringLiteral("tno")),
         QStringLiteral("ttype=120&pid=") + QString::number(id) + QStringLiteral("&ptype=") + QString::number(type)
             + QStringLiteral("&ptitle=") + StatisticConfig::escaped(title),
         QStringLiteral("PushNotificationStati"), false);
}

void StatisticMgr::sendP2pStatistic(int avgp2p, int avgp2s, int avgp2sp, int avgsrc, int pervalidsrc,
                                    int perp2pdown, int perduplicate)
{
    const auto config = CdnProtocol::cndprotocol();
    // A config that is not available and a config without a "tno" value both end as an empty url,
    // and the next step then builds the address from kEventLogPath. The report therefore does not
    // depend on the CDN config, nor on the ready state or the offline gate.
    QString url = config->CDNConfigPath() ? config->getValueForKey(QStringLiteral("tno")) : QString();
    if (url.isEmpty())
        url = StatisticConfig::url(QLatin1String(StatisticConfig::kEventLogPath));
    const StatisticInfo& r = m_statiInfo;
    post(url,
         QStringLiteral("ttype=121&platid=") + r.plateFlagValue() + QStringLiteral("&ver=") + r.version()
             + QStringLiteral("&nettype=") + StatisticInfo::networkType() + QStringLiteral("&avgp2p=")
             + QString::number(avgp2p) + QStringLiteral("&avgp2s=") + QString::number(avgp2s)
             + QStringLiteral("&avgp2sp=") + QString::number(avgp2sp) + QStringLiteral("&avgsrc=")
             + QString::number(avgsrc) + QStringLiteral("&pervalidsrc=") + QString::number(pervalidsrc)
             + QStringLiteral("&perp2pdown=") + QString::number(perp2pdown) + QStringLiteral("&perduplicate=")
             + QString::number(perduplicate),
         QStringLiteral("sendP2pStatistic"), true);
}
