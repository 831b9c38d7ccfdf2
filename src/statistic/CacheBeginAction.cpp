/*
 * Builds the line of a begun download from the common part, head(), some fixed pairs and the media
 * pairs. The action id sits in the virtual head(), so a subclass can reuse renderLine() under
 * another id.
 */
#include "statistic/CacheBeginAction.h"

QString CacheBeginAction::head() const { return QStringLiteral("&a=1020&b=下载开始&r=下载管理"); }

QString CacheBeginAction::renderLine(quint32 z) const
{
    return createInitContent(z) + head() + QStringLiteral("&fa=点击&sap=否&lt=否") + mediaPairs();
}

QString CacheBeginAction::mediaPairs() const
{
    QString line;
    QString quality;
    if (mediaType == 1) {
        line += QStringLiteral("&sty=音频");
        // Levels 3 and 4 share one text; a value other than 2, 3 or 4, negative ones included,
        // falls to the last one.
        if (mediaQuality == 4 || mediaQuality == 3)
            quality = QStringLiteral("高品音质");
        else if (mediaQuality == 2)
            quality = QStringLiteral("标准音质");
        else
            quality = QStringLiteral("流畅音质");
    } else {
        line += QStringLiteral("&sty=视频&sr=768*432");
        quality = mediaQuality == 2 ? QStringLiteral("高清") : QStringLiteral("标清");
    }
    if (!fromSource.isNull())
        line += pair("fo", outside(fromSource));
    line += pair("svar1", quality);
    line += pair("sbr", QString::number(mediaBitRate));
    // Widened to 64 bits before multiplying, because a quint32 product would wrap from 4294968 s
    // on; 240 s gives st=240000.
    line += pair("st", QString::number(quint64(mediaDuration) * 1000));
    line += pair("sn", outside(fileName));
    line += pair("sar", outside(singerName));
    line += pair("sh", outside(mediaHash));
    return line;
}
