/*
 * Renders an added song under one of two heads, chosen by isMyLike, and ends with the song pairs
 * that MubixAddToPlayAction shares.
 */
#include "statistic/MubixCollectAction.h"

QString MubixCollectAction::mediaPairs() const
{
    // The length keeps six decimals through "%f", so 215.5 becomes st=215.500000.
    QString line = pair("sh", outside(mediaHash)) + pair("sar", outside(singerName))
        + pair("sn", outside(mediaFileName)) + pair("sty", QString::number(mediaType))
        + pair("ss", QString::number(fileSize)) + pair("st", QString::asprintf("%f", mediaTotalTime))
        + pair("sbr", QString::number(bitRate));
    // Only this pair depends on null; the other texts go through outside() whatever they hold.
    if (!mediaRatio.isNull())
        line += pair("n", outside(mediaRatio));
    return line;
}

QString MubixCollectAction::renderLine(quint32 z) const
{
    QString line = createInitContent(z);
    line += isMyLike ? QStringLiteral("&a=1057&b=添加我喜欢&r=播放界面菜单") : QStringLiteral("&a=1056&b=添加收藏&r=功能菜单");
    line += pair("fo", outside(fromSource)) + QStringLiteral("&fa=点击&sap=否") + pair("fs", outside(functionState))
        + pair("ehc", QString::number(qint32(errorCode))) + pair("ft", outside(toCollect));
    return line + mediaPairs();
}
