#include "screens/account/HDuserLoginView.h"

#include "account/AccountSecrets.h"
#include "account/LoginOutcome.h"
#include "account/UserLoginListData.h"
#include "screens/account/HDuserLoginViewDelegate.h"
#include "platform/MainThread.h"
#include "settings/ConfigProtocol.h"
#include "ui/TextField.h"

#include <QPointer>

HDuserLoginView::HDuserLoginView(const QRectF& frame)
    : AccountFormPanel(frame)
{
    addRow({120, "hd_userName_tagImage.png", QStringLiteral("用户名"), false});
    addRow({180, "hd_password_tagImage.png", QStringLiteral("密码"), true});
    // The remembered user and password, only when the next start would log them in anyway.
    // After a log-out (automatic login off) the panel starts empty for whoever logs in next.
    if (ConfigProtocol::getIsAutoLogin() && ConfigProtocol::getIsSavePassWord()) {
        const QString name = ConfigProtocol::getUserNameMessage();
        hdUserNameTextField()->setText(name);
        fillSavedPassword(name);
    }
    setbottomView({230, QStringLiteral("还没有Mubix帐号?"), QStringLiteral("快速注册"), 1, "hd_loginBtn_nomal.png",
                   "hd_loginBtn_click.png", 0});
}

void HDuserLoginView::fillSavedPassword(const QString& name)
{
    // The keyring answers on the secret store's thread: one that hangs never holds the window,
    // it only leaves the field empty. What the user typed meanwhile is kept.
    const QPointer<HDuserLoginView> self = this;
    AccountSecrets::password(name, [self, name](const QString& password) {
        platform::performOnMain([self, name, password] {
            if (self && self->hdUserNameTextField()->text() == name && self->hdPassWordTextField()->text().isEmpty())
                self->hdPassWordTextField()->setText(password);
        });
    });
}

void HDuserLoginView::clickViewBtn(int tag)
{
    if (tag == 0)
        DoLoginForHD();
    else if (auto* d = m_delegate.get())
        d->clickUserLoginViewBtn(tag);
}

void HDuserLoginView::DoLoginForHD()
{
    resignAll();
    const QString name = trimmed(hdUserNameTextField()->text());
    const QString password = trimmed(hdPassWordTextField()->text());
    auto* d = m_delegate.get();
    if (name.isEmpty() || password.isEmpty()) {
        if (d)
            d->doLoginShowErroTips(this, name.isEmpty() ? QStringLiteral("用户名不能为空") : QStringLiteral("密码不能为空"));
        return;
    }
    LoginOutcome::post(LoginOutcome::kLoginning);
    if (d)
        d->doLoginShowTips(this);
    UserLoginListData::getInstanceLogindata()->doLoginName(name, password, QStringLiteral(""), true, true);
}
