#pragma once

#include "ui/AlertView.h"
#include "ui/View.h"

#include <QPointer>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The user panel: a card at the top left with the logged-in user's name and a log-out button,
// laid transparent over the root screen. A tap anywhere but on the button closes it; log-out
// asks for confirmation, then logs the user out of the whole application.
class HDuserMessageViewController : public ui::View, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    explicit HDuserMessageViewController(const QSizeF& hostSize);

    ui::ImageView* bgImageView() const { return m_bgImageView; }
    ui::Label* userNameLabel() const { return m_userNameLabel; }
    ui::Button* cancelLoginBtn() const { return m_cancelLoginBtn; }
    ui::AlertView* hDdelectAlertView() const { return m_alert; }

    // Opens the log-out confirmation.
    void netlistFileSizeLimit();
    // Logs the user out: flags, the user record, the notices; settings and secrets stay.
    void setOutLoginMessage();

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int index) override;

private:
    void addViewItem();

    ui::ImageView* m_bgImageView = nullptr;
    ui::Label* m_userNameLabel = nullptr;
    ui::Button* m_cancelLoginBtn = nullptr;
    QPointer<ui::AlertView> m_alert;
};
