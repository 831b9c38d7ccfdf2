/*
 * Renders a lyric search and supplies the search-type texts that MubixSearchSingerFaceAciton uses
 * too, so a change in searchKind() reaches both records.
 */
#include "statistic/MubixSearchMusicLyricsAction.h"

QString MubixSearchMusicLyricsAction::searchKind(quint32 searchType)
{
    if (searchType == 1)
        return QStringLiteral("歌手名");
    if (searchType == 2)
        return QStringLiteral("歌名");
    return QStringLiteral("歌手名和歌名");
}

QString MubixSearchMusicLyricsAction::renderLine(quint32 z) const
{
    // fs is derived from errorCode, where only 1 is success, while ehc carries the code itself.
    return createInitContent(z) + QStringLiteral("&a=1053&b=搜索歌手歌词&r=搜索歌手歌词&fo=播放界面&fa=点击")
        + pair("sap", isAutoRun ? QStringLiteral("是") : QStringLiteral("否")) + pair("kw", outside(keyWord))
        + pair("sct", searchKind(searchType))
        + pair("fs", errorCode == 1 ? QStringLiteral("成功") : QStringLiteral("失败"))
        + pair("ehc", QString::number(qint32(errorCode))) + pair("sh", outside(mediaHash))
        + pair("sn", outside(mediaName));
}
