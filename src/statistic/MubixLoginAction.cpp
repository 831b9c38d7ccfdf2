/*
 * Renders a login request whose type decides both the method text in r and the automatic flag in
 * sap.
 */
#include "statistic/MubixLoginAction.h"

QString MubixLoginAction::renderLine(quint32 z) const
{
    QString line = createInitContent(z) + QStringLiteral("&a=1048&b=登录请求");
    static const char* const kinds[] = {"Mubix帐号登录", "手机号码登录", "QQ登录", "新浪微博登录", "自动登录"};
    QString kind = QString(QLatin1String(""));
    // Guards the table index loginType - 1: type 3 reads kinds[2], "QQ登录". Outside 1 to 5 no sap
    // pair is added here.
    if (loginType >= 1 && loginType <= 5) {
        line += pair("sap", loginType == 5 ? QStringLiteral("是") : QStringLiteral("否"));
        kind = QString::fromUtf8(kinds[loginType - 1]);
    }
    line += pair("r", kind);
    line += QStringLiteral("&fa=点击");
    line += pair("ehc", QString::number(errorCode));
    line += pair("fs", isSuccess ? QStringLiteral("成功") : QStringLiteral("失败"));
    return line;
}
