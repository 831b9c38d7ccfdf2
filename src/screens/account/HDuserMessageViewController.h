#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "ui/View.h"

#include <memory>

class HDdelectAlertView;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The user panel: a card at the top left with the logged-in user's name and a log-out button,
// laid transparent over the root screen. A tap anywhere but on the button closes it; log-out
// asks for confirmation, then logs the user out of the whole application.
class HDuserMessageViewController : public ui::View, public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    explicit HDuserMessageViewController(const QSizeF& hostSize);
    ~HDuserMessageViewController() override;

    ui::ImageView* bgImageView() const { return m_bgImageView; }
    ui::Label* userNameLabel() const { return m_userNameLabel; }
    ui::Button* cancelLoginBtn() const { return m_cancelLoginBtn; }
    HDdelectAlertView* hDdelectAlertView() const { return m_alert.get(); }

    // Opens the log-out confirmation.
    void netlistFileSizeLimit();
    // Logs the user out: flags, the user record, the notices; settings and secrets stay.
    void setOutLoginMessage();

    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

private:
    void addViewItem();

    ui::ImageView* m_bgImageView = nullptr;
    ui::Label* m_userNameLabel = nullptr;
    ui::Button* m_cancelLoginBtn = nullptr;
    std::unique_ptr<HDdelectAlertView> m_alert;
};
