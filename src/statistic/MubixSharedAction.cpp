/*
 * Builds the statistics line of one share: the common head from createInitContent(), a fixed part,
 * then the outcome and the song's fields.
 */
#include "statistic/MubixSharedAction.h"

namespace {
// Turns a null string into an empty, non-null one, so outside() gets no null for the song fields
// below.
QString orEmpty(const QString& value) { return value.isNull() ? QString(QLatin1String("")) : value; }
} // namespace

QString MubixSharedAction::renderLine(quint32 z) const
{
    QString line = createInitContent(z) + QStringLiteral("&a=1049&b=分享&r=分享&fa=点击&sap=否");
    line += pair("fs", isSuccess ? QStringLiteral("成功") : QStringLiteral("失败"));
    // Printed as a signed number: 0xFFFFFFFF is written as -1.
    line += pair("ehc", QString::number(qint32(errorCode)));
    line += pair("fo", outside(fromSource));
    line += pair("ft", QString::number(shareType));
    line += pair("r", QString::number(shareWhat));
    line += pair("sh", outside(orEmpty(mediaHash)));
    line += pair("sar", outside(orEmpty(singerName)));
    line += pair("sn", outside(orEmpty(mediaName)));
    line += pair("svar1", outside(orEmpty(CDTitle)));
    line += pair("svar2", outside(orEmpty(CDTitleID)));
    return line;
}
