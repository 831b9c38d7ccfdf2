/*
 * Builds the start record's line from the common beginning that createInitContent gives, followed
 * by pairs and fixed fragments in a set order. Skin, offline mode, start-up time and dates are
 * read while the line is rendered, not when the record is created.
 */
#include "statistic/StartAction.h"

#include "foundation/Str.h"
#include "foundation/fileengine.h"
#include "settings/ConfigProtocol.h"
#include "settings/OfflineMgr.h"
#include "statistic/StatisticAppState.h"

#include <QDateTime>

namespace {

// Keeps an absent date from being formatted: an invalid variant gives a null string.
QString dateText(const QVariant& date)
{
    return date.isValid() ? Str::dateToString(date.toDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

QString StartAction::renderLine(quint32 z) const
{
    QString line = createInitContent(z);
    line += pair("sk", text(fileengine::curSkinName()));
    line += pair("ep", QStringLiteral("armVX"));
    line += pair("aid", QStringLiteral("3"));
    line += pair("c", text(statisticGUID()));
    line += QStringLiteral("&a=1000&b=程序启动&r=启动&fa=点击&sap=否");
    line += pair("ivar1", OfflineMgr::shareOfflineMgr()->getIsofflineValue() ? QStringLiteral("1") : QStringLiteral("0"));
    // Seconds become milliseconds with six decimals, so 1.5 is written as 1500.000000.
    line += pair("at", QString::asprintf("%f", StatisticAppState::startUsedTime() * 1000.0));
    line += QStringLiteral("&lmp=是&aid=3");
    const QVariantList dates = ConfigProtocol::installDateAndUpdateDate();
    // The list may hold fewer than two dates, so its size is checked before at(); a missing date
    // still goes through text and pair.
    line += pair("sn", text(dates.size() > 0 ? dateText(dates.at(0)) : QString()));
    line += pair("sty", text(dates.size() > 1 ? dateText(dates.at(1)) : QString()));
    line += QStringLiteral("&fs=成功");
    line += pair("svar1", isManual ? QStringLiteral("手动启动") : QStringLiteral("关联启动"));
    return line;
}
