#pragma once

#include "screens/account/AccountFormPanel.h"
#include "ui/WeakDelegate.h"

class HDregisteViewDelegate;

// The registration panel: user name (at most 20 characters), password twice and an optional
// e-mail address. A valid submit starts the registration itself.
class HDregisteView : public AccountFormPanel {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 20;

    explicit HDregisteView(const QRectF& frame);

    ui::TextField* hdUserNameTextField() const { return fields().at(0); }
    ui::TextField* hdPassWordTextField() const { return fields().at(1); }
    ui::TextField* hdConfigPassWordTextField() const { return fields().at(2); }
    ui::TextField* hdEmailTextField() const { return fields().at(3); }
    void setHdregisteViewDelegate(HDregisteViewDelegate* delegate) { m_delegate.set(delegate); }

    // Checks the fields and starts the registration.
    void DoRegisteForHD();
    // The whole text must be an e-mail address.
    static bool isValidateEmail(const QString& text);

    bool shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement) override;

protected:
    void clickViewBtn(int tag) override;
    void submit() override { DoRegisteForHD(); }

private:
    // The refusal of the fields, or a null text when they may be sent.
    QString refusal(const QString& name, const QString& password, const QString& confirmation,
                    const QString& email) const;

    ui::WeakDelegate<HDregisteViewDelegate> m_delegate;
};
