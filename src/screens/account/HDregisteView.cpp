/*
 * Collects and checks the four registration fields, then hands them to the registration flow. The
 * button and submit both end in DoRegisteForHD, which asks refusal for the first rule broken and
 * either reports it to the delegate or starts the request. The panel shows no tips itself and does
 * not wait for the outcome.
 */
#include "screens/account/HDregisteView.h"

#include "account/LoginOutcome.h"
#include "account/RegisterListData.h"
#include "screens/account/HDregisteViewDelegate.h"
#include "ui/TextField.h"

#include <QRegularExpression>

HDregisteView::HDregisteView(const QRectF& frame)
    : AccountFormPanel(frame)
{
    // The field getters go by position: name 0, password 1, confirmation 2, e-mail 3. Rows have to
    // be added in that order.
    addRow({45, "hd_userName_tagImage.png", QStringLiteral("用户名:长度在4到20个字符"), false});
    addRow({105, "hd_password_tagImage.png", QStringLiteral("密码:长度在6到16个字符"), true});
    addRow({165, "hd_password_tagImage.png", QStringLiteral("确认密码:(再次输入密码)"), true});
    addRow({225, "hd_email_tagImage.png", QStringLiteral("邮箱:格式 name@example.com"), false});
    // The link carries tag 0 and the button tag 1; clickViewBtn relies on these values.
    setbottomView({275, QStringLiteral("已有Mubix帐号?"), QStringLiteral("马上登录"), 0, "hd_registe_nomal.png",
                   "hd_registe_click.png", 1});
}

bool HDregisteView::shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement)
{
    if (field != hdUserNameTextField())
        return true;
    // Measures the name as it would be after the edit. With 19 characters, replacing 2 by 3 gives
    // 20 and passes, while replacing 2 by 4 gives 21 and is refused.
    return field->text().size() - length + replacement.size() <= kMaxNameLength && location >= 0;
}

void HDregisteView::clickViewBtn(int tag)
{
    if (tag == 1)
        DoRegisteForHD();
    else if (auto* d = m_delegate.get())
        d->clickUserRegisteViewBtn(tag);
}

bool HDregisteView::isValidateEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return pattern.match(text).hasMatch();
}

QString HDregisteView::refusal(const QString& name, const QString& password, const QString& confirmation,
                               const QString& email) const
{
    // Rules are tried in the order name, password, e-mail, and the first one broken supplies the
    // text. Limits are inclusive: a name of 4 or 20 characters passes.
    if (name.size() < 4 || name.size() > kMaxNameLength)
        return QStringLiteral("帐号长度不对");
    // A missing password or confirmation is refused with the same text as a wrong one.
    if (password.isEmpty() || confirmation.isEmpty() || password != confirmation || password.size() < 6
        || password.size() > 16)
        return QStringLiteral("密码错误");
    if (!email.isEmpty() && !isValidateEmail(email))
        return QStringLiteral("邮箱格式不对");
    return {};
}

void HDregisteView::DoRegisteForHD()
{
    resignAll();
    const QString name = trimmed(hdUserNameTextField()->text());
    const QString password = trimmed(hdPassWordTextField()->text());
    const QString confirmation = trimmed(hdConfigPassWordTextField()->text());
    const QString email = trimmed(hdEmailTextField()->text());
    auto* d = m_delegate.get();
    const QString refused = refusal(name, password, confirmation, email);
    // Tests for null, not empty, because refusal returns a null text only when all rules hold.
    if (!refused.isNull()) {
        if (d)
            d->doRegisteShowErroTips(this, refused);
        return;
    }
    LoginOutcome::post(LoginOutcome::kLoginning);
    // The waiting tip comes before the request, since the login screen shows a failure only in an
    // overlay already up.
    if (d)
        d->doRegisteShowTips(this);
    RegisterListData::getInstanceRegisterdata()->doRegisterName(name, password, confirmation,
                                                                email.isEmpty() ? QStringLiteral("") : email);
}
