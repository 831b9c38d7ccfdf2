/*
 * Reports installs, starts, logins, activity milestones, play totals, content use and performance,
 * and decides when each is due. sendStatiWhenGotInterface runs the main sequence: install and
 * start, device mapping, play counts left from before, a crash report if one is pending, then
 * login. Most methods build a form body from m_statiInfo and hand it to post, while the user count
 * and performance reports go out as GET queries. Flags and counts kept in ConfigProtocol stop
 * one-time reports from repeating, so the order of sending, reading and overwriting them matters.
 */
#include "statistic/StatisticMgr.h"

#include "foundation/NSStringMD5.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/StatisticAppState.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticUser.h"
#include "statistic/UserLifeStatistic.h"

#include <QDateTime>

namespace {

// Shared by every StatisticMgr in the process. senduserActive sets it, and only
// resetUserActiveOnce clears it, after which the report can go out again.
std::atomic<bool> g_userActiveSent{false};

// Always writes six decimals: 1.5 becomes "1.500000".
QString f(double value) { return QString::asprintf("%f", value); }

QString wh(const StatisticInfo& info)
{
    // Joins width and height with an asterisk, so 320 by 480 gives "320*480".
    return QStringLiteral("%1*%2").arg(info.screenWidthValue()).arg(info.screenHeightValue());
}

} // namespace

void StatisticMgr::resetUserActiveOnce() { g_userActiveSent = false; }

void StatisticMgr::sendInstallInfo()
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    // The type field is 1 while the stored install version is still "0" and 2 for any other value.
    // This report therefore has to be built before setInstallStatisticOnMainThread replaces that
    // stored version, or a first install would be reported as type 2.
    const QString body = QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&chl=") + r.channelFlagValue()
        + QStringLiteral("&wh=") + wh(r) + QStringLiteral("&locid=") + r.locIDValue() + QStringLiteral("&cellid=")
        + r.cellIDValue() + QStringLiteral("&ver=") + r.version() + QStringLiteral("&plat=") + r.plateFlagValue()
        + QStringLiteral("&m=") + r.encryptCodeValue() + QStringLiteral("&apiver=") + r.sysVerValue()
        + QStringLiteral("&type=") + QString::number(ConfigProtocol::installVersion() == QLatin1String("0") ? 1 : 2);
    post(UrlWithKey(QStringLiteral("install")), body, QStringLiteral("install"), true);
}

void StatisticMgr::sendStartUsing(int type)
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    const QString body = QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&chl=") + r.channelFlagValue()
        + QStringLiteral("&wh=") + wh(r) + QStringLiteral("&locid=") + r.locIDValue() + QStringLiteral("&cellid=")
        + r.cellIDValue() + QStringLiteral("&ver=") + r.version() + QStringLiteral("&plat=") + r.plateFlagValue()
        + QStringLiteral("&m=") + r.encryptCodeValue() + QStringLiteral("&nettype=") + StatisticInfo::networkType()
        + QStringLiteral("&active_type=") + QString::number(type) + QStringLiteral("&apiver=") + r.sysVerValue();
    const QString tag = type == 1 ? QStringLiteral("use_active") : QStringLiteral("use");
    // The follow-up work depends on post returning true. A refused type 1 start sends no user
    // count or user life report, and a refused type 2 start leaves the last upload time as it was.
    if (!post(UrlWithKey(QStringLiteral("use")), body, tag, true))
        return;
    if (type == 1) {
        sendUserCountStatis();
        sendUserLifeInfo(3);
    } else if (type == 2) {
        platform::performOnMain([] { ConfigProtocol::setLastUpPlayTime(PlayStatisticMgr::nowSince2001()); });
    }
}

// Shared by the user count and user active requests, which differ only in path. The signature
// hashes a prefix plus the current local day as eight digits, so it changes daily and a stored
// query goes stale. The device id is sent only as its MD5, and a version that is not a plain
// integer, such as "1.2", becomes versionid=0.
QString StatisticMgr::userCountQuery(const QString& path) const
{
    const QString today =
        QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()).toString(QStringLiteral("yyyyMMdd"));
    return StatisticConfig::url(path) + QStringLiteral("?type=1&versionid=")
        + QString::number(StatisticInfo::appVersion().toInt()) + QStringLiteral("&machineid=")
        + NSStringMD5::md5(m_statiInfo.udidValue()) + QStringLiteral("&md5=")
        + NSStringMD5::md5(StatisticConfig::userCountSignPrefix() + today);
}

void StatisticMgr::sendUserCountStatis()
{
    get(userCountQuery(QLatin1String(StatisticConfig::kUserCountPath)), QStringLiteral("usercount"), true);
}

void StatisticMgr::senduserActive()
{
    // Checking the connection before claiming the flag leaves it clear while offline, so a later
    // call can still send the report.
    if (g_userActiveSent || !connected())
        return;
    // Two threads may both pass the test above. The exchange settles it: only the one that gets
    // false back sends the request.
    if (g_userActiveSent.exchange(true))
        return;
    get(userCountQuery(QLatin1String(StatisticConfig::kUserActivePath)), QStringLiteral("userActive"), true);
}

void StatisticMgr::sendActive()
{
    if (!m_bReady || !connected())
        return;
    const QString url = UrlWithKey(QStringLiteral("active"));
    if (url.isEmpty())
        return;
    const StatisticInfo& r = m_statiInfo;
    // All milestones share this body and differ only in the active number and the tag. The lambda
    // captures by reference, which works because it is used only within this call.
    const auto milestone = [&](int number, const QString& tag) {
        post(url,
             QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
                 + QStringLiteral("&active=") + QString::number(number) + QStringLiteral("&chl=") + r.channelFlagValue()
                 + QStringLiteral("&ver=") + r.version() + QStringLiteral("&m=") + r.encryptCodeValue()
                 + QStringLiteral("&apiver=") + r.sysVerValue(),
             tag, true);
    };
    // First activity: reports milestone 1 and stores the time from which the later windows are
    // measured.
    if (!ConfigProtocol::isActive()) {
        sendUserLifeInfo(2);
        milestone(1, QStringLiteral("active"));
        platform::performOnMain([] { ConfigProtocol::setActive(true); });
        ConfigProtocol::setFirstPlayTime(PlayStatisticMgr::nowSince2001());
    }
    const auto play = PlayStatisticMgr::current();
    // Needs a fifth song, since 4 is not enough. The play manager can be absent, in which case
    // this milestone waits for a later call.
    if (!ConfigProtocol::isDeepActive() && play && play->playSongCount() > 4) {
        milestone(2, QStringLiteral("deepActive"));
        platform::performOnMain([] { ConfigProtocol::setDeepActive(true); });
    }
    // The three windows below are half-open and adjoin at 604800 and 2592000, so at most one of
    // them matches per call. In days they run from 3 to 7, 7 to 30 and 30 to 90. Someone first
    // seen again after 8 days (691200) gets milestone 4 and never 3, because a window that has
    // passed is not made up for. Right after first activity elapsed is close to 0 and none
    // matches.
    const double elapsed = PlayStatisticMgr::nowSince2001() - ConfigProtocol::firstPlayTime();
    const bool active = ConfigProtocol::isActive();
    if (!ConfigProtocol::isWeekActive() && active && elapsed >= 259200 && elapsed < 604800) {
        milestone(3, QStringLiteral("weekActive"));
        platform::performOnMain([] { ConfigProtocol::setWeekActive(true); });
    }
    if (!ConfigProtocol::isMonthActive() && active && elapsed >= 604800 && elapsed < 2592000) {
        milestone(4, QStringLiteral("monthActive"));
        platform::performOnMain([] { ConfigProtocol::setMonthActive(true); });
    }
    if (!ConfigProtocol::isQuarterActive() && active && elapsed >= 2592000 && elapsed < 7776000) {
        milestone(5, QStringLiteral("quarterActive"));
        platform::performOnMain([] { ConfigProtocol::setQuarterActive(true); });
    }
}

void StatisticMgr::sendLogin()
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    post(UrlWithKey(QStringLiteral("login")),
         QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
             + QStringLiteral("&apiver=") + r.sysVerValue() + QStringLiteral("&ver=") + StatisticInfo::appVersion()
             + QStringLiteral("&nettype=") + r.networkTypeValue(),
         QStringLiteral("login"), true);
}

// Takes the local count before the complete count, the reverse of sendPlayCountsSync. The result
// is false when the manager is not ready or has no address or connection; otherwise it is whatever
// post returns. Play time arrives in seconds and leaves in milliseconds: 12.5 is sent as
// "12500.000000".
bool StatisticMgr::sendPlayInfo(const QString& key, int num, int local, int complete, double seconds)
{
    if (!m_bReady)
        return false;
    const QString url = UrlWithKey(key);
    if (url.isEmpty() || !connected())
        return false;
    const StatisticInfo& r = m_statiInfo;
    return post(url,
                QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
                    + QStringLiteral("&nettype=") + StatisticInfo::networkType() + QStringLiteral("&chl=")
                    + r.channelFlagValue() + QStringLiteral("&ver=") + r.version() + QStringLiteral("&m=")
                    + r.encryptCodeValue() + QStringLiteral("&num=") + QString::number(num) + QStringLiteral("&l_num=")
                    + QString::number(local) + QStringLiteral("&c_num=") + QString::number(complete)
                    + QStringLiteral("&times=") + f(seconds * 1000),
                key, true);
}

bool StatisticMgr::sendTodayPlayInfo()
{
    // Today's totals come from the StatisticInfo counters, whereas sendAgoPlayInfo reads the ones
    // stored in ConfigProtocol.
    return sendPlayInfo(QStringLiteral("playtoday"), StatisticInfo::playNum(), StatisticInfo::localPlayNum(),
                        StatisticInfo::completePlayNum(), StatisticInfo::playTotalTime());
}

bool StatisticMgr::sendAgoPlayInfo()
{
    return sendPlayInfo(QStringLiteral("playago"), ConfigProtocol::playNum(), ConfigProtocol::localPlayNum(),
                        ConfigProtocol::completePlayNum(), ConfigProtocol::playTotalTime());
}

// Sends play totals without post and waits for the answer, so the caller learns whether the server
// accepted them. The complete count comes before the local count here; both are plain ints, so a
// swapped call would compile and silently exchange c_num and l_num.
bool StatisticMgr::sendPlayCountsSync(const QString& key, int num, int complete, int local, double seconds)
{
    if (!m_bReady)
        return false;
    const QString url = UrlWithKey(key);
    if (url.isEmpty() || !connected())
        return false;
    const StatisticInfo& r = m_statiInfo;
    const QString body = QStringLiteral("imei=") + StatisticConfig::escaped(r.udidValue()) + QStringLiteral("&plat=")
        + StatisticConfig::escaped(r.plateFlagValue()) + QStringLiteral("&nettype=")
        + StatisticConfig::escaped(StatisticInfo::networkType()) + QStringLiteral("&chl=")
        + StatisticConfig::escaped(StatisticInfo::channelFlag()) + QStringLiteral("&ver=")
        + StatisticConfig::escaped(r.version()) + QStringLiteral("&m=") + StatisticConfig::escaped(r.encryptCodeValue())
        + QStringLiteral("&num=") + QString::number(num) + QStringLiteral("&l_num=") + QString::number(local)
        + QStringLiteral("&c_num=") + QString::number(complete) + QStringLiteral("&times=") + f(seconds * 1000);
    auto request = HttpRequest::create(url);
    request->setRequestMethod(QStringLiteral("POST"));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request->setPostBody(body.toUtf8());
    request->SetMXUserAgent(QStringLiteral("Statistics"));
    request->setTimeOutSeconds(15);
    // Blocks the calling thread until the request ends, so avoid calling this where a wait would
    // freeze the interface.
    request->startSynchronous();
    // A finished request is not enough: the reply must be exactly "ok" in any letter case. "OK"
    // counts as success, while an empty reply or one with a trailing newline counts as failure.
    return !request->failed() && QString::fromUtf8(request->responseData()).toLower() == QLatin1String("ok");
}

// The overload with four arguments takes the blocking path with the caller's own figures; the one
// without arguments reads the counters itself and goes through post.
bool StatisticMgr::sendTodayPlayInfo(int playCount, int completeCount, int localCount, double playTime)
{
    return sendPlayCountsSync(QStringLiteral("playtoday"), playCount, completeCount, localCount, playTime);
}

bool StatisticMgr::sendAgoPlayInfo(int playCount, int completeCount, int localCount, double playTime)
{
    return sendPlayCountsSync(QStringLiteral("playago"), playCount, completeCount, localCount, playTime);
}

void StatisticMgr::sendOnlineSongPlay(int classId, int duration)
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    // Here m is computed on the spot from device id, version and salt, in that order, instead of
    // using encryptCodeValue. The id and version hashed must be the same strings as those sent in
    // imei and ver, or the two no longer match.
    post(StatisticConfig::url(QLatin1String(StatisticConfig::kContentPlayPath)),
         QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
             + QStringLiteral("&ver=") + r.version() + QStringLiteral("&m=")
             + NSStringMD5::md5(r.udidValue() + r.version() + ConfigProtocol::clientSignSalt())
             + QStringLiteral("&nettype=") + StatisticInfo::networkType() + QStringLiteral("&cid=")
             + QString::number(classId) + QStringLiteral("&duration=") + QString::number(duration),
         QStringLiteral("sendOnlineSongPlay"), true);
}

void StatisticMgr::sendOnlineListClick(int classId, const QString& title)
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    post(StatisticConfig::url(QLatin1String(StatisticConfig::kContentClickPath)),
         QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
             + QStringLiteral("&ver=") + r.version() + QStringLiteral("&m=")
             + NSStringMD5::md5(r.udidValue() + r.version() + ConfigProtocol::clientSignSalt())
             + QStringLiteral("&nettype=") + StatisticInfo::networkType() + QStringLiteral("&cid=")
             + QString::number(classId) + QStringLiteral("&title=") + StatisticConfig::escaped(title),
         QStringLiteral("sendOnlineListClick"), true);
}

// Platform, channel and network type pass through toInt, so "03" is sent as 3 and an empty or
// non-numeric value as 0. The version is held in one variable because it appears both in ver and
// inside the hash, and the two must agree.
QString StatisticMgr::mvBody() const
{
    const StatisticInfo& r = m_statiInfo;
    const QString version = StatisticInfo::appVersion();
    return QStringLiteral("plat=") + QString::number(r.plateFlagValue().toInt()) + QStringLiteral("&chl=")
        + QString::number(r.channelFlagValue().toInt()) + QStringLiteral("&ver=") + version + QStringLiteral("&imei=")
        + r.udidValue() + QStringLiteral("&nettype=") + QString::number(StatisticInfo::networkType().toInt())
        + QStringLiteral("&m=") + NSStringMD5::md5(r.udidValue() + version + ConfigProtocol::clientSignSalt())
        + QStringLiteral("&apiver=") + StatisticInfo::sysVer();
}

void StatisticMgr::sendMvActive(bool isLocal)
{
    if (!connected())
        return;
    post(StatisticConfig::url(QLatin1String(StatisticConfig::kMvPath)),
         mvBody() + (isLocal ? QStringLiteral("&islocal=1") : QStringLiteral("&islocal=0")),
         QStringLiteral("mvplayActive"), true);
}

// Same report as the overload above but without the islocal field, for callers that do not say
// where the video came from. Neither overload checks m_bReady.
void StatisticMgr::sendMvActive()
{
    if (connected())
        post(StatisticConfig::url(QLatin1String(StatisticConfig::kMvPath)), mvBody(), QStringLiteral("mvplayActive"), true);
}

void StatisticMgr::sendImgLryicDown(int type)
{
    if (!m_bReady)
        return;
    // The two arrays run in parallel and are indexed by type, so an entry added to one needs its
    // partner in the other and a wider range check below. Type 2 uses the address key "download"
    // but the tag "songDown", and it alone adds the version.
    static const char* const keys[] = {"imgdown", "vlr", "download"};
    static const char* const tags[] = {"imgdown", "vlr", "songDown"};
    if (type < 0 || type > 2)
        return;
    const StatisticInfo& r = m_statiInfo;
    QString body = QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
        + QStringLiteral("&nettype=") + StatisticInfo::networkType();
    if (type == 2)
        body += QStringLiteral("&ver=") + r.version();
    post(UrlWithKey(QLatin1String(keys[type])), body, QLatin1String(tags[type]), true);
}

void StatisticMgr::sendKeySearch()
{
    if (!m_bReady)
        return;
    const StatisticInfo& r = m_statiInfo;
    post(UrlWithKey(QStringLiteral("search")),
         QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
             + QStringLiteral("&nettype=") + StatisticInfo::networkType() + QStringLiteral("&apiver=")
             + r.sysVerValue() + QStringLiteral("&ver=") + r.version(),
         QStringLiteral("search"), true, QStringLiteral("Search"));
}

void StatisticMgr::sendPerformance(int kind, int occurCount, int totalCount, const QString& extraInfo)
{
    sendPerformance(kind, occurCount, totalCount, extraInfo, m_statiInfo.networkTypeValue());
}

void StatisticMgr::sendPerformance(int kind, int occurCount, int totalCount, const QString& extraInfo,
                                   const QString& networkType)
{
    if (offlineGate())
        return;
    // A missing "logperformance" address falls back to the built-in path, so these reports do not
    // need that key to be configured.
    QString base = UrlWithKey(QStringLiteral("logperformance"));
    if (base.isEmpty())
        base = StatisticConfig::url(QLatin1String(StatisticConfig::kPerformancePath));
    const StatisticInfo& r = m_statiInfo;
    QString url = base + QStringLiteral("?cid=") + QString::number(kind) + QStringLiteral("&plat=") + r.plateFlagValue()
        + QStringLiteral("&ver=") + r.version() + QStringLiteral("&nettype=") + networkType + QStringLiteral("&freq=")
        + QString::number(occurCount) + QStringLiteral("&total=") + QString::number(totalCount)
        + QStringLiteral("&imei=") + r.udidValue();
    if (!extraInfo.isEmpty())
        url += QStringLiteral("&extra=") + StatisticConfig::escaped(extraInfo);
    // The hash covers kind, both counts and the device id, joined without separators in this
    // order: kind 2 with 3 out of 10 hashes "2310" followed by the id. Network type and extra text
    // are not covered, so they can change without affecting it.
    url += QStringLiteral("&m=")
        + NSStringMD5::md5(QString::number(kind) + QString::number(occurCount) + QString::number(totalCount)
                           + r.udidValue());
    get(url, QStringLiteral("send_performance_%1").arg(kind), true);
}

void StatisticMgr::sendPerformance()
{
    // Sends one pair of counters and then zeroes it. A pair whose total is 0 is skipped, so no
    // empty report goes out.
    const auto pairOut = [this](int kind, std::atomic<int>& occur, std::atomic<int>& total, const QString& net) {
        if (total <= 0)
            return;
        // A null QString, not merely an empty one, selects the overload that uses the network type
        // held in m_statiInfo.
        if (net.isNull())
            sendPerformance(kind, occur, total, QString());
        else
            sendPerformance(kind, occur, total, QString(), net);
        occur = 0;
        total = 0;
    };
    // Kind 1 is reported twice with a fixed network type, because its counters are kept separately
    // for Wi-Fi and other networks. Using the current type instead would label both pairs alike.
    pairOut(1, m_webSlowCountNonWifi, m_webDownCountNonWifi, QStringLiteral("3"));
    pairOut(1, m_webSlowCountWifi, m_webDownCountWifi, QStringLiteral("2"));
    pairOut(2, m_searchFit, m_searchTotalForFit, QString());
    pairOut(3, m_effectiveSearch, m_searchTotalForEffectSearch, QString());
    pairOut(4, m_effectiveSearchPlay, m_searchTotalForEffectSearchPlay, QString());
    pairOut(5, m_lyricsWebfailed, m_lyricsRequestCount, QString());
    pairOut(6, m_portraitWebfailed, m_portraitRequestCount, QString());
    pairOut(7, m_portraitContentfailed, m_portraitContentRequestCount, QString());
}

void StatisticMgr::sendUdidMapping()
{
    if (offlineGate())
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // The placeholder has to be in place before the body is built, because the address is used
    // twice: escaped in mxudid and unescaped inside the hashed key.
    QString address = UIDeviceBHIExtensi::macAddress();
    if (address.isEmpty())
        address = QStringLiteral("unknownID");
    const StatisticInfo& r = m_statiInfo;
    post(config->getValueForKey(QStringLiteral("udid")),
         QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
             + QStringLiteral("&mxudid=") + StatisticConfig::escaped(address) + QStringLiteral("&ver=") + r.version()
             + QStringLiteral("&key=") + NSStringMD5::md5(address + StatisticConfig::udidMappingSalt()),
         QStringLiteral("sendUdidMapping"), false);
}

void StatisticMgr::sendUserLifeInfo(int type)
{
    if (offlineGate())
        return;
    const auto life = UserLifeStatistic::userLifeStatistic();
    // Marks the type as pending before anything else. If the install time is not known yet, the
    // mark stays set while that time is requested; once the report has been handed over, the mark
    // is taken back.
    life->setNeedSend(type, true);
    if (!ConfigProtocol::installTime().isEmpty()) {
        life->sendUerLifeInfo(type);
        life->setNoNeedSend(type);
    } else if (!life->isAlreadyRequestInstallTime()) {
        life->requestIntallTime();
    }
}

void StatisticMgr::setInstallStatisticOnMainThread()
{
    const QVariantList stored = ConfigProtocol::installDateAndUpdateDate();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs());
    // The first install date is kept for good: the current time is used only when nothing is
    // stored. The update date is replaced on every call.
    const QVariant installDate = stored.isEmpty() ? QVariant(now) : stored.first();
    ConfigProtocol::setInstallDateAndUpdateDate(installDate, now);
    // Must come before the next line, which overwrites the install version. Going from "1" to "2"
    // leaves last version "1" and install version "2"; in the other order both would be "2".
    ConfigProtocol::setLastVersion(ConfigProtocol::installVersion());
    ConfigProtocol::setInstallVersion(StatisticInfo::appVersion());
}

void StatisticMgr::sendInstallAndStartOnMainUI()
{
    // Differing versions mean a first run or an update. Nothing here stores the new version, so
    // the install report repeats on each call until setInstallStatisticOnMainThread has run. The
    // start report goes out either way.
    if (StatisticInfo::appVersion() != ConfigProtocol::installVersion()) {
        sendInstallInfo();
        sendUserLifeInfo(1);
    }
    sendStartUsing(1);
}

void StatisticMgr::sendPreviousPlayStatusOnManiUI()
{
    // Totals are cleared only after sendAgoPlayInfo returns true; if it fails they stay and can be
    // sent by a later call.
    if (ConfigProtocol::playNum() <= 0 || !sendAgoPlayInfo())
        return;
    // The counts only: the play clock keeps its start.
    if (const auto play = PlayStatisticMgr::current()) {
        play->setPlaySongCount(0);
        play->setLocalPlaySongCount(0);
        play->setCompletePlaySongCount(0);
        play->setTotalPlayTime(0.0);
    }
    // sendAgoPlayInfo reads these stored values, so zeroing them is what keeps the same plays from
    // being reported twice.
    ConfigProtocol::setPlayNum(0);
    ConfigProtocol::setLocalPlayNum(0);
    ConfigProtocol::setCompletePlayNum(0);
    ConfigProtocol::setPlayTotalTime(0.0);
}

void StatisticMgr::sendStatiWhenGotInterface()
{
    if (!m_bReady)
        return;
    // The queued blocks hold only a weak reference, so they do not keep the manager alive and do
    // nothing once it is gone. weak_from_this also requires the manager to be owned by a
    // shared_ptr; otherwise the reference is empty and both blocks are skipped.
    std::weak_ptr<StatisticMgr> weak = weak_from_this();
    platform::performOnMain(
        [weak] {
            if (const auto self = weak.lock())
                self->sendInstallAndStartOnMainUI();
        },
        true);
    sendUdidMapping();
    platform::performOnMain(
        [weak] {
            if (const auto self = weak.lock())
                self->sendPreviousPlayStatusOnManiUI();
        },
        true);
    if (StatisticAppState::usingFail()) {
        sendCrashInfo(1);
        // Cleared after the crash report was attempted, so the next call does not report the same
        // failed session again.
        StatisticAppState::setUsingFail(false);
    }
    if (alreadySentLoginSuccess())
        return;
    const StatisticUser user = StatisticUser::current();
    if (!user.isLogin)
        return;
    // Only sendUerLogin sets the already-sent flag. If its own checks stop it, both login reports
    // are tried again on the next call.
    sendLogin();
    sendUerLogin(user.userID);
}
