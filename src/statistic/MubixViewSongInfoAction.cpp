/*
 * Writes the statistics line for a look at a song's singer.
 */
#include "statistic/MubixViewSongInfoAction.h"

QString MubixViewSongInfoAction::renderLine(quint32 z) const
{
    // Only errorCode 1 gives the success text, so a record left at its default of 0 is written as
    // failed.
    return createInitContent(z) + QStringLiteral("&a=1054&b=查看歌手&r=功能菜单") + pair("fo", outside(fromSource))
        + QStringLiteral("&fa=点击&sap=否") + pair("fs", errorCode == 1 ? QStringLiteral("成功") : QStringLiteral("失败"))
        + pair("ehc", QString::number(qint32(errorCode))) + pair("sh", outside(mediaHash))
        + pair("sn", outside(mediaName)) + pair("sar", outside(singerName));
}
