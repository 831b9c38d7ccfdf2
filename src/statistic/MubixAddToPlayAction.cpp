/*
 * Writes its own head but takes the song pairs from MubixCollectAction; toCollect and isMyLike are
 * not read, as ft is fixed.
 */
#include "statistic/MubixAddToPlayAction.h"

QString MubixAddToPlayAction::renderLine(quint32 z) const
{
    return createInitContent(z) + QStringLiteral("&a=1058&b=添加播放队列&r=功能菜单&sap=否")
        + pair("fo", outside(fromSource)) + QStringLiteral("&fa=点击") + pair("fs", outside(functionState))
        + pair("ehc", QString::number(qint32(errorCode))) + QStringLiteral("&ft=播放队列") + mediaPairs();
}
