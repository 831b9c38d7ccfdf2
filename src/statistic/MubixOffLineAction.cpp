/*
 * Tells switching on from switching off by the r text alone; action id and name stay the same.
 */
#include "statistic/MubixOffLineAction.h"

QString MubixOffLineAction::renderLine(quint32 z) const
{
    return createInitContent(z) + QStringLiteral("&a=1051&b=离线开启关闭&fa=点击&sap=否")
        + pair("r", opType ? QStringLiteral("开启离线") : QStringLiteral("关闭离线")) + pair("fo", outside(fromSource));
}
