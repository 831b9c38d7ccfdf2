#pragma once

#include "screens/account/AccountFormPanel.h"
#include "ui/WeakDelegate.h"

class HDuserLoginViewDelegate;

// The login panel: user name and password. A valid submit starts the password login itself,
// asking the flow to remember the password and to log in automatically from then on.
class HDuserLoginView : public AccountFormPanel {
    Q_OBJECT
public:
    explicit HDuserLoginView(const QRectF& frame);

    ui::TextField* hdUserNameTextField() const { return fields().at(0); }
    ui::TextField* hdPassWordTextField() const { return fields().at(1); }
    void setHduserLoginViewDelegate(HDuserLoginViewDelegate* delegate) { m_delegate.set(delegate); }

    // Checks the fields and starts the login.
    void DoLoginForHD();

protected:
    void clickViewBtn(int tag) override;
    void submit() override { DoLoginForHD(); }

private:
    // The password saved for the remembered name, filled in when the keyring answers.
    void fillSavedPassword(const QString& name);

    ui::WeakDelegate<HDuserLoginViewDelegate> m_delegate;
};
