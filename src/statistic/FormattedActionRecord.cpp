/*
 * Renders the line shared by the fixed events from the id and texts given to the constructor. User
 * and time are read when renderLine() runs, so they are those of the rendering.
 */
#include "statistic/FormattedActionRecord.h"

#include "foundation/MXCommonTools.h"
#include "foundation/StatisticInfo.h"
#include "statistic/StatisticUser.h"

FormattedActionRecord::FormattedActionRecord(int actionId, QString name, QString bar)
    : m_actionId(actionId)
    , m_name(std::move(name))
    , m_bar(std::move(bar))
{
}

QString FormattedActionRecord::renderLine(quint32 z) const
{
    const QString common = createInitContent(z);
    // This form of arg() fills the nine places in one pass, so a "%1" inside a value is not
    // replaced again; it takes only strings, hence QString::number().
    const QString part = QStringLiteral("sid=%1&wm=%2&z=%3&a=%4&b=%5&r=%6&fa=点击&sap=否&i=%7&lt=否&lm=%8&lmp=是&lvt=%9")
                             .arg(text(secID()), windowStatus(), QString::number(z), QString::number(m_actionId),
                                  m_name, m_bar, QString::number(StatisticUser::current().userIdNumber()),
                                  loginMode(), MXCommonTools::curDateTime())
        + pair("o", text(StatisticInfo::channelFlag()));
    return common + QLatin1Char('&') + part + extras();
}
