/*
 * Renders a picture search with the type texts of the lyric search; unlike there, fs is the
 * caller's functionState and sap is fixed.
 */
#include "statistic/MubixSearchSingerFaceAciton.h"

#include "statistic/MubixSearchMusicLyricsAction.h"

QString MubixSearchSingerFaceAciton::renderLine(quint32 z) const
{
    return createInitContent(z) + QStringLiteral("&a=1026&b=搜索歌手头像&r=搜索歌手头像&fo=播放界面&fa=点击&sap=否")
        + pair("kw", outside(keyWord)) + pair("sct", MubixSearchMusicLyricsAction::searchKind(searchType))
        + pair("fs", outside(functionState)) + pair("ehc", QString::number(qint32(errorCode)));
}
