#pragma once

#include "screens/account/HDregisteViewDelegate.h"
#include "screens/account/HDuserLoginViewDelegate.h"
#include "ui/View.h"

#include <QPointer>

#include <functional>
#include <memory>

class HDTipsView;
class HDregisteView;
class HDtipsViewController;
class HDuserLoginView;
namespace ui {
class Button;
class ImageView;
} // namespace ui

// The login screen laid over the root screen: a dimmed backdrop, a light panel area with a back
// button at its left edge, the login panel and the registration panel that slides in over it.
// It shows the panels' waiting and refusal tips and follows the outcome notices of the login and
// registration flows for its whole life; on success it slides down out of sight and tells its
// owner (onLoginSucceeded), which releases it.
class HDloginViewController : public ui::View, public HDuserLoginViewDelegate, public HDregisteViewDelegate {
    Q_OBJECT
public:
    // Sized like the host (the root screen's view) it will cover.
    explicit HDloginViewController(const QSizeF& hostSize);
    ~HDloginViewController() override;

    static constexpr double kRefusalSeconds = 1.0;

    ui::View* controllerBgView() const { return m_controllerBgView; }
    ui::Button* backBtn() const { return m_backBtn; }
    int ViewTag() const { return m_viewTag; }
    HDuserLoginView* hduserLoginView() const { return m_hduserLoginView; }
    HDregisteView* hdregisteView() const { return m_hdregisteView; }
    // The bubble of the tip overlay shown over a panel, or null while none is shown.
    HDTipsView* tips() const;

    // Called once the screen has slid away after a successful login.
    void setOnLoginSucceeded(std::function<void()> handler) { m_onLoginSucceeded = std::move(handler); }

    void switchViewWithTag(int tag);
    void backButtonClicked();

    void clickUserLoginViewBtn(int tag) override;
    void doLoginShowTips(HDuserLoginView* panel) override;
    void doLoginShowErroTips(HDuserLoginView* panel, const QString& text) override;
    void clickUserRegisteViewBtn(int tag) override;
    void doRegisteShowTips(HDregisteView* panel) override;
    void doRegisteShowErroTips(HDregisteView* panel, const QString& text) override;

protected:
    // The shown panel's name field takes the keyboard once the screen is on the root screen.
    void didMoveToSuperview() override;

private:
    void setBackView();
    void registerNotify();
    HDtipsViewController* creatTipsView();
    void showTip(ui::View* over, const QString& text, bool waiting);
    void removeTips();
    void removeTipsLater();
    void hdLoginSuccess();
    void hdLoginFail(const QString& text);
    void slideAway(double seconds, bool succeeded);

    ui::View* m_controllerBgView = nullptr;
    ui::ImageView* m_backBgImageView = nullptr;
    ui::Button* m_backBtn = nullptr;
    int m_viewTag = 0;
    HDuserLoginView* m_hduserLoginView = nullptr;
    HDregisteView* m_hdregisteView = nullptr;
    std::unique_ptr<HDtipsViewController> m_tips;
    std::function<void()> m_onLoginSucceeded;
};
