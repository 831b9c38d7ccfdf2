/*
 * Extends the begin record's line with the outcome; the base renderLine() calls the head()
 * overridden here, so the line carries a=1021.
 */
#include "statistic/CacheEndAction.h"

QString CacheEndAction::head() const { return QStringLiteral("&a=1021&b=下载结束&r=下载管理"); }

QString CacheEndAction::renderLine(quint32 z) const
{
    return CacheBeginAction::renderLine(z) + pair("fs", isSuccess ? QStringLiteral("成功") : QStringLiteral("失败"))
        + pair("ehc", QString::number(errorCode))
        + pair("svar1", downLoadType == 1 ? QStringLiteral("P2P下载") : QStringLiteral("普通下载"));
}
