/*
 * Renders a registration; the kind of account goes into r, while action id and name are fixed.
 */
#include "statistic/MubixRegistAction.h"

QString MubixRegistAction::renderLine(quint32 z) const
{
    // Preset to the service-account text, so 0, 1 and unlisted types keep it; type 3, for example,
    // replaces it with "QQ帐号注册".
    QString kind = QStringLiteral("Mubix帐号注册");
    if (registType == 2)
        kind = QStringLiteral("手机号码注册");
    else if (registType == 3)
        kind = QStringLiteral("QQ帐号注册");
    else if (registType == 4)
        kind = QStringLiteral("新浪帐号注册");
    QString line = createInitContent(z) + QStringLiteral("&a=1050&b=注册&fa=点击&sap=否");
    line += pair("r", kind);
    line += pair("fs", isSuccess ? QStringLiteral("成功") : QStringLiteral("失败"));
    line += pair("ehc", QString::number(qint32(errorCode)));
    line += pair("fo", outside(fromSource));
    line += pair("svar1", QString::number(registUid));
    return line;
}
