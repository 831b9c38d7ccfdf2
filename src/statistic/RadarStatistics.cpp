#include "statistic/RadarStatistics.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "platform/Singleton.h"
#include "settings/HttpRequest.h"
#include "statistic/DoresoRecorderUtils.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticMgr.h"

namespace {
QString esc(const QString& text) { return OAURLEncodingAdditions::utf8Encoding(text); }
} // namespace

std::shared_ptr<RadarStatistics> RadarStatistics::ShareStatistics()
{
    return platform::Singleton<RadarStatistics>::shared();
}

QString RadarStatistics::query(const QString& stype, const QString& mdkey)
{
    return QStringLiteral("?type=2&imei=") + esc(DoresoRecorderUtils::UDID()) + QStringLiteral("&platid=")
        + esc(StatisticInfo::plateFlag()) + QStringLiteral("&cid=") + esc(StatisticInfo::channelFlag())
        + QStringLiteral("&model=") + esc(DoresoRecorderUtils::GetPhoneType()) + QStringLiteral("&wh=")
        + QStringLiteral("&apiver=") + esc(StatisticInfo::sysVer()) + QStringLiteral("&nettype=")
        + esc(StatisticInfo::networkType()) + QStringLiteral("&stype=") + esc(stype) + QStringLiteral("&mdkey=")
        + esc(mdkey.isNull() ? QString(QLatin1String("")) : mdkey);
}

void RadarStatistics::SenStaticType(const QString& stype, const QString& mdkey)
{
    const QString base = StatisticMgr::statisticMgr()->UrlWithKey(QStringLiteral("mxm"));
    if (base.isEmpty()) {
        qCInfo(lcStatistic) << "recognition report" << stype << "has no address";
        return;
    }
    auto request = HttpRequest::create(base + query(stype, mdkey));
    request->SetMXUserAgent(QStringLiteral("Statistics"));
    // The outcome is not used; the request keeps itself alive until it ends.
    request->setCompletionHandler([](HttpRequest&) {});
    request->setFailedHandler([](HttpRequest& r) { qCInfo(lcStatistic) << "recognition report:" << r.errorText(); });
    request->startAsynchronous();
}
