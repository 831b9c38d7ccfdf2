/*
 * Builds crash reports as form bodies and posts them. Both senders accept types 0 to 2 and share
 * crashBody, but one takes its address straight from the CDN config, while the other resolves it
 * through UrlWithKey after a longer chain of checks.
 */
#include "statistic/StatisticMgr.h"

#include "foundation/UIDeviceBHIExtensi.h"
#include "platform/Clock.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "statistic/StatisticAppState.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticLog.h"

QString StatisticMgr::crashBody(int type) const
{
    const StatisticInfo& r = m_statiInfo;
    // 978307200 is the Unix time of 1 January 2001, 00:00 UTC, so posttime counts seconds from
    // there: Unix time 978307260 is sent as "60.000000".
    const double now = platform::Clock::shared()->nowSeconds() - 978307200.0;
    return QStringLiteral("imei=") + r.udidValue() + QStringLiteral("&plat=") + r.plateFlagValue()
        + QStringLiteral("&ver=") + r.version() + QStringLiteral("&m=") + r.encryptCodeValue()
        + QStringLiteral("&type=") + QString::number(1000 + type) + QStringLiteral("&posttime=")
        + QString::asprintf("%f", now) + QStringLiteral("&apiver=") + r.sysVerValue() + QStringLiteral("&nettype=")
        + StatisticInfo::networkType();
}

void StatisticMgr::sendCrashInfoHasingLog(int type)
{
    if (type < 0 || type > 2)
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    post(config->getValueForKey(QStringLiteral("crash2")), crashBody(type), QStringLiteral("crash2"), true);
}

void StatisticMgr::sendCrashInfo(int type)
{
    if (type < 0 || type > 2)
        return;
    // Short-circuiting matters here: the stored flag is written only in the foreground, and a
    // failed write ends the report. In the background the write is skipped and the report goes on.
    if (!StatisticAppState::inBackground() && !ConfigProtocol::setUsingSucess(false)) {
        qCWarning(lcStatistic) << "crash report: the crash-message store could not be written";
        return;
    }
    if (m_statiInfo.udidValue() == StatisticConfig::crashExcludedDeviceId())
        return;
    if (UIDeviceBHIExtensi::platformDescript() == QLatin1String("Simulator"))
        return;
    if (!m_bReady)
        return;
    const QString url = UrlWithKey(QStringLiteral("crash"));
    if (url.isEmpty() || !connected())
        return;
    post(url, crashBody(type), QStringLiteral("crash"), true, QStringLiteral("Feedback"));
}
