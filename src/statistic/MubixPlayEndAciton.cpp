/*
 * Renders one finished play, turning the record's seconds into milliseconds and non-finite times
 * into 0. Whether ivar1 appears depends on the source path, and pb is derived from the buffering
 * time.
 */
#include "statistic/MubixPlayEndAciton.h"

#include <cmath>

QString MubixPlayEndAciton::isOffLineState() const
{
    static const char* const collections[] = {"我喜欢", "本地收藏", "网络收藏", "收藏列表"};
    for (const char* prefix : collections) {
        // Only the start is compared, since sourceFrom holds a path of pages; a collection named
        // further along does not count.
        if (sourceFrom.startsWith(QString::fromUtf8(prefix)))
            return isFromOffLineFile ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

namespace {
// Whole seconds times 1000.
qint64 wholeMs(double seconds) { return std::isfinite(seconds) ? qint64(std::trunc(seconds)) * 1000 : 0; }
} // namespace

QString MubixPlayEndAciton::renderLine(quint32 z) const
{
    QString line = createInitContent(z) + QStringLiteral("&a=1052&b=播放&r=播放结束") + pair("fo", outside(sourceFrom));
    const QString offline = isOffLineState();
    // Null means the source is no collection, which differs from "0", a collection play without
    // the offline flag.
    if (!offline.isNull())
        line += pair("ivar1", offline);
    line += QStringLiteral("&fa=点击&sap=否");
    line += pair("sty", QString::number(mediaType)) + pair("pt", QString::number(playType))
        + pair("sh", outside(songHash));
    // Keeps the fraction of a second, unlike wholeMs(): 12.5 s gives 12500 here and would give
    // 12000 there.
    const double playedMs = palyTime * 1000.0;
    line += pair("spt", QString::number(std::isfinite(playedMs) ? qint32(std::trunc(playedMs)) : 0));
    // Needs the 64-bit result of wholeMs(), since present-day seconds since 1970 times 1000 exceed
    // 32 bits.
    line += pair("svar1", QString::number(wholeMs(startTime)));
    line += pair("fs", isSuccess ? QStringLiteral("成功") : QStringLiteral("失败"));
    line += pair("sn", outside(fileName)) + pair("sar", outside(singerName)) + pair("ss", QString::number(fileSize));
    line += pair("st", QString::number(wholeMs(mediaTotalTime))) + pair("sbr", QString::number(bitRate));
    line += pair("pbt", QString::number(wholeMs(bufferTime))) + pair("pbc", QString::number(bufferTimes));
    line += pair("ehc", QString::number(qint32(errorCode)));
    // Tests the raw seconds, so a wait of 0.4 s writes pbt=0 together with pb=1.
    line += pair("pb", bufferTime != 0.0 ? QStringLiteral("1") : QStringLiteral("0"));
    line += pair("pd", isPlayAndSave ? QStringLiteral("1") : QStringLiteral("0"));
    return line;
}
