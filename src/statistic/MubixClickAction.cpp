/*
 * Writes a menu click whose name b is set by the caller; only errorCode 1 gives success in fs, and
 * ehc carries the code itself.
 */
#include "statistic/MubixClickAction.h"

QString MubixClickAction::renderLine(quint32 z) const
{
    return createInitContent(z) + QStringLiteral("&a=1055") + pair("b", outside(functionName))
        + QStringLiteral("&r=功能菜单") + pair("fo", outside(fromSource)) + QStringLiteral("&fa=点击&sap=否")
        + pair("fs", errorCode == 1 ? QStringLiteral("成功") : QStringLiteral("失败"))
        + pair("ehc", QString::number(qint32(errorCode)));
}
