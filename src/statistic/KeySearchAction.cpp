/*
 * Renders a search from two sources: type and error code belong to the record, while keyword, time
 * and result text are read from UserActionMgr. The line therefore has to be rendered before
 * another search replaces them.
 */
#include "statistic/KeySearchAction.h"

#include "foundation/Str.h"
#include "statistic/UserActionMgr.h"

QString KeySearchAction::renderLine(quint32 z) const
{
    const auto mgr = UserActionMgr::shareInstance();
    const QString keyword = mgr->keyword();
    // A null keyword is replaced only for the two counts below; kw passes the original to
    // outside().
    const QString k = keyword.isNull() ? QString(QLatin1String("")) : keyword;
    QString kind = QString(QLatin1String(""));
    if (searchType == 1)
        kind = QStringLiteral("手动输入");
    else if (searchType == 2)
        kind = QStringLiteral("部分输入");
    else if (searchType == 3)
        kind = QStringLiteral("未输入");
    QString line = createInitContent(z);
    line += QStringLiteral("&a=1030&b=搜索&r=关键字搜索");
    line += pair("kw", outside(keyword));
    line += pair("at", QString::number(mgr->costTime()));
    line += pair("fs", text(mgr->searchResult()));
    line += QStringLiteral("&fo=关键字搜索&r=关键字搜索&fa=点击&sap=否&lt=否&lmp=是");
    line += pair("svar1", kind);
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    line += pair("ivar1", QString::number(k.size()));
    line += pair("ivar2", QString::number(Str::countChineseInString(k)));
    line += pair("ehc", QString::number(errorCode));
    return line;
}
