/*
 * Turns an error into a form body and posts it synchronously, or stores its name and text in
 * ConfigProtocol when there is no network. After a post, whatever its outcome, the stored texts
 * are overwritten and StatisticMgr is asked for the crash-log report. The offline path returns
 * before both steps.
 */
#include "statistic/ErrorStatistic.h"

#include "foundation/MXCommonTools.h"
#include "foundation/StatisticInfo.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticMgr.h"

#include <QDateTime>

QString ErrorStatistic::bugBody(const QString& errorText, const QString& errorName)
{
    // A network type other than "2", a missing one included, is written as "3g or gprs".
    const QString network =
        StatisticInfo::networkType() == QLatin1String("2") ? QStringLiteral("wify") : QStringLiteral("3g or gprs");
    const QString client = QStringLiteral("channel=") + StatisticConfig::escaped(StatisticInfo::channelFlag())
        + QStringLiteral("&count=1") + QStringLiteral("&imei=") + StatisticConfig::escaped(StatisticInfo::udid())
        + QStringLiteral("&device=") + StatisticConfig::escaped(UIDeviceBHIExtensi::platformDescript())
        + QStringLiteral("&sdk=") + StatisticConfig::escaped(StatisticInfo::sysVer()) + QStringLiteral("&version=")
        + StatisticConfig::escaped(StatisticInfo::appVersion()) + QStringLiteral("&networkType=")
        + StatisticConfig::escaped(network);
    // The body carries one error: count=1 above goes with the suffix 1 on each key here. At most
    // the first 16 characters of the time text are kept.
    const QString error = QStringLiteral("crashClass1=") + StatisticConfig::escaped(errorName)
        + QStringLiteral("&content1=") + StatisticConfig::escaped(errorText) + QStringLiteral("&createTime1=")
        + StatisticConfig::escaped(MXCommonTools::curDateTime().left(16));
    return client + QLatin1Char('&') + error;
}

void ErrorStatistic::sendtErr(const QString& errorText, const QString& errorName)
{
    const QString body = bugBody(errorText, errorName);
    if (!ServiceEnvironment::instance()->isNetConnected()) {
        // The raw texts are stored, not the body built above, so they are still unescaped and need
        // bugBody() again before they can be posted.
        ConfigProtocol::setErroName(errorName);
        ConfigProtocol::setErrocontent(errorText);
        return;
    }
    auto request = HttpRequest::create(StatisticConfig::url(QLatin1String(StatisticConfig::kBugPostPath)));
    request->setRequestMethod(QStringLiteral("POST"));
    // Has to match the key=value pairs joined by "&" that bugBody() produces.
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request->setPostBody(body.toUtf8());
    request->setTimeOutSeconds(kWaitSeconds);
    // Blocks until the request ends, so failed() below reads its final state.
    request->startSynchronous();
    if (request->failed())
        qCInfo(lcStatistic) << "bug text not delivered:" << request->errorText();
    ConfigProtocol::setErroName(QString(QLatin1String("")));
    ConfigProtocol::setErrocontent(QString(QLatin1String("")));
    StatisticMgr::statisticMgr()->sendCrashInfoHasingLog(1);
}
