/*
 * Sends one GET for each step of a recognition session. SenStaticType() looks up the "mxm"
 * address, appends what query() builds from the device, the application and the event, and starts
 * the request without waiting for it. Without an address the event is logged and dropped.
 */
#include "statistic/RadarStatistics.h"

#include "foundation/StatisticInfo.h"
#include "platform/Singleton.h"
#include "settings/HttpRequest.h"
#include "statistic/DoresoRecorderUtils.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticMgr.h"

std::shared_ptr<RadarStatistics> RadarStatistics::ShareStatistics()
{
    return platform::Singleton<RadarStatistics>::shared();
}

// Each value is escaped by itself, so an "&" or "=" inside a model name or key can't split the
// query. The text starts with "?", so it has to follow an address that has no query of its own.
// "wh" is sent without a value.
QString RadarStatistics::query(const QString& stype, const QString& mdkey)
{
    return QStringLiteral("?type=2&imei=") + StatisticConfig::escaped(DoresoRecorderUtils::UDID())
        + QStringLiteral("&platid=") + StatisticConfig::escaped(StatisticInfo::plateFlag()) + QStringLiteral("&cid=")
        + StatisticConfig::escaped(StatisticInfo::channelFlag()) + QStringLiteral("&model=")
        + StatisticConfig::escaped(DoresoRecorderUtils::GetPhoneType()) + QStringLiteral("&wh=")
        + QStringLiteral("&apiver=") + StatisticConfig::escaped(StatisticInfo::sysVer()) + QStringLiteral("&nettype=")
        + StatisticConfig::escaped(StatisticInfo::networkType()) + QStringLiteral("&stype=")
        + StatisticConfig::escaped(stype) + QStringLiteral("&mdkey=")
        + StatisticConfig::escaped(mdkey.isNull() ? QString(QLatin1String("")) : mdkey);
}

void RadarStatistics::SenStaticType(const QString& stype, const QString& mdkey)
{
    const QString base = StatisticMgr::statisticMgr()->UrlWithKey(QStringLiteral("mxm"));
    if (base.isEmpty()) {
        qCInfo(lcStatistic) << "recognition report" << stype << "has no address";
        return;
    }
    // The handlers are set before the start, so an early failure is logged too.
    auto request = HttpRequest::create(base + query(stype, mdkey));
    request->SetMXUserAgent(QStringLiteral("Statistics"));
    // The outcome is not used; the request keeps itself alive until it ends.
    request->setCompletionHandler([](HttpRequest&) {});
    request->setFailedHandler([](HttpRequest& r) { qCInfo(lcStatistic) << "recognition report:" << r.errorText(); });
    request->startAsynchronous();
}
