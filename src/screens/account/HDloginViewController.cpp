/*
 * Hosts two account panels in one screen and turns the outcome of a login or registration into a
 * tip or a closing slide. The panels call back through their delegate interfaces: link taps end in
 * switchViewWithTag, submits and refusals in showTip. Outcome notices arrive through the
 * notification centre, hop to the main thread and end in hdLoginSuccess or hdLoginFail. m_viewTag
 * (0 login, 1 registration) decides which name field gains or gives up the keyboard, and m_tips
 * holds the newest overlay.
 */
#include "screens/account/HDloginViewController.h"

#include "account/LoginOutcome.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"
#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/account/AccountArtwork.h"
#include "screens/account/HDregisteView.h"
#include "screens/account/HDuserLoginView.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

namespace {

constexpr double kSlideSeconds = 0.5;
constexpr double kSuccessSlideSeconds = 0.25;

} // namespace

HDloginViewController::HDloginViewController(const QSizeF& hostSize)
    : ui::View(QRectF(QPointF(0, 0), hostSize))
{
    // 153 of 255 is 60 percent black, so the root screen shows through.
    setBackgroundColor(QColor(0, 0, 0, 153));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Reaches 70 pt beyond the right edge, as wide as the whole screen.
    m_controllerBgView = new ui::View(QRectF(70, 0, hostSize.width(), hostSize.height()));
    m_controllerBgView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f4ef")));
    m_controllerBgView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_controllerBgView);
    setBackView();
    // m_viewTag is still 0 here, so this builds the login panel. The registration panel is built
    // on first use.
    switchViewWithTag(m_viewTag);
    registerNotify();
}

HDloginViewController::~HDloginViewController() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void HDloginViewController::setBackView()
{
    // The image spans x 30 to 80 and so laps 10 over the panel area, which begins at 70. The
    // button ends exactly at 70 and shares the image's vertical middle, 85. It is added last to
    // lie on top.
    m_backBgImageView = new ui::ImageView(QRectF(30, 45, 50, 80));
    m_backBgImageView->setImage(AccountArtwork::image(QStringLiteral("hd_loginAndRegist_back_BgImage.png")));
    addSubview(m_backBgImageView);
    m_backBtn = new ui::Button(QRectF(30, 65, 40, 40));
    m_backBtn->setBackgroundImage(AccountArtwork::image(QStringLiteral("hd_loginviewController_backNomal.png")),
                                  ui::Control::Normal);
    m_backBtn->setBackgroundImage(AccountArtwork::image(QStringLiteral("hd_loginviewController_backClick.png")),
                                  ui::Control::Highlighted);
    m_backBtn->addTarget(ui::Control::TouchUpInside, [this] { backButtonClicked(); }, this);
    ui::EscapeKey::answerWith(m_backBtn);
    addSubview(m_backBtn);
}

// The notices may come on a reply thread; the work is done on the main thread, and only while
// this screen still exists.
void HDloginViewController::registerNotify()
{
    const auto center = platform::NotificationCenter::defaultCenter();
    // Notices are handled through this guarded pointer, tested only once the work runs on the main
    // thread. A screen destroyed between the notice and its handling is then skipped.
    QPointer<HDloginViewController> self(this);
    const auto onMain = [self](std::function<void(HDloginViewController*)> work) {
        platform::performOnMain([self, work] {
            if (self)
                work(self.data());
        });
    };
    center->addObserver(LoginOutcome::kLoginSuccess, this, [onMain](const QString&, const QVariantMap&) {
        onMain([](HDloginViewController* s) { s->hdLoginSuccess(); });
    });
    // Both failures share one handler. The text to show travels in the notice under "object" and
    // is copied out before the hop, so the queued work doesn't depend on the notice's map.
    for (const QString& failure : {LoginOutcome::kLoginFail, LoginOutcome::kRegisterFail}) {
        center->addObserver(failure, this, [onMain](const QString&, const QVariantMap& info) {
            const QString text = info.value(QStringLiteral("object")).toString();
            onMain([text](HDloginViewController* s) { s->hdLoginFail(text); });
        });
    }
}

// Tag 0 shows the login panel, any other tag the registration panel. Only the registration panel
// moves; the login panel stays in place beneath it. m_viewTag is not touched here, so a caller
// that changes panels sets it first.
void HDloginViewController::switchViewWithTag(int tag)
{
    const QSizeF area = m_controllerBgView->size();
    if (tag == 0) {
        if (m_hdregisteView) {
            ui::Animation::animate(kSlideSeconds, [this] {
                QRectF frame = m_hduserLoginView->frame();
                // Parks the registration panel one panel width to the right: at width 1024 its
                // left edge goes to x = 1024, just past the area's right edge. The size is taken
                // from the login panel as it is now.
                frame.moveLeft(frame.width());
                m_hdregisteView->setFrame(frame);
            });
        }
        if (!m_hduserLoginView) {
            m_hduserLoginView = new HDuserLoginView(QRectF(QPointF(0, 0), area));
            m_controllerBgView->addSubview(m_hduserLoginView);
            m_hduserLoginView->setHduserLoginViewDelegate(this);
        }
        m_hduserLoginView->hdUserNameTextField()->becomeFirstResponder();
        return;
    }
    if (!m_hdregisteView) {
        // Starts just outside the right edge, so that the first showing slides in like the later
        // ones.
        m_hdregisteView = new HDregisteView(QRectF(area.width(), 0, area.width(), area.height()));
        m_hdregisteView->setHdregisteViewDelegate(this);
        m_controllerBgView->addSubview(m_hdregisteView);
    }
    m_hdregisteView->hdUserNameTextField()->becomeFirstResponder();
    ui::Animation::animate(kSlideSeconds, [this] {
        // Needs the login panel to exist for its frame; the constructor's switch to tag 0 sees to
        // that.
        QRectF frame = m_hduserLoginView->frame();
        frame.moveLeft(0);
        m_hdregisteView->setFrame(frame);
    });
}

void HDloginViewController::didMoveToSuperview()
{
    // Without a superview, as after removal, no field should ask for the keyboard.
    if (!superview())
        return;
    HDuserLoginView* login = m_viewTag == 0 ? m_hduserLoginView : nullptr;
    if (login)
        login->hdUserNameTextField()->becomeFirstResponder();
    else if (m_hdregisteView)
        m_hdregisteView->hdUserNameTextField()->becomeFirstResponder();
}

void HDloginViewController::clickUserLoginViewBtn(int tag)
{
    // The login panel's link leads to registration, so the state becomes 1 before the switch.
    m_viewTag = 1;
    switchViewWithTag(tag);
}

void HDloginViewController::clickUserRegisteViewBtn(int tag)
{
    m_viewTag = 0;
    switchViewWithTag(tag);
}

HDTipsView* HDloginViewController::tips() const
{
    // An overlay counts as shown only while its view has a superview. m_tips alone is no proof,
    // since it can outlive the view's time on screen.
    return m_tips && m_tips->view() && m_tips->view()->superview() ? m_tips->_tipLayer() : nullptr;
}

HDtipsViewController* HDloginViewController::creatTipsView()
{
    // A new overlay replaces the last one; a shown one stays until its own removal.
    m_tips = std::make_unique<HDtipsViewController>();
    return m_tips.get();
}

void HDloginViewController::showTip(ui::View* over, const QString& text, bool waiting)
{
    // Waiting tips stay until an outcome arrives; the callers that show a refusal also schedule
    // its removal.
    HDtipsViewController* tip = creatTipsView();
    if (waiting)
        tip->setTipIndicatorTypeAndContent(text);
    else
        tip->setTipNormalTypeAndContent(text);
    tip->showTipView(over);
}

void HDloginViewController::doLoginShowTips(HDuserLoginView* panel)
{
    showTip(panel, QStringLiteral("登录中，请稍候..."), true);
}

void HDloginViewController::doRegisteShowTips(HDregisteView* panel)
{
    showTip(panel, QStringLiteral("注册中，请稍候..."), true);
}

void HDloginViewController::doLoginShowErroTips(HDuserLoginView* panel, const QString& text)
{
    showTip(panel, text, false);
    removeTipsLater();
}

void HDloginViewController::doRegisteShowErroTips(HDregisteView* panel, const QString& text)
{
    showTip(panel, text, false);
    removeTipsLater();
}

void HDloginViewController::removeTips()
{
    if (m_tips)
        m_tips->removeTipView();
    m_tips.reset();
}

// The overlay shown now goes a second later, even when a newer one has replaced it meanwhile:
// a sheet left behind would take the panel's touches for good.
void HDloginViewController::removeTipsLater()
{
    // The timer holds the view itself rather than m_tips, which may point to a newer overlay after
    // the 1000 ms. With no overlay, or one already deleted, the pointer is null and nothing
    // happens.
    const QPointer<ui::View> sheet = m_tips ? m_tips->view() : nullptr;
    platform::Clock::shared()->schedule(qint64(kRefusalSeconds * 1000), this, [sheet] {
        if (sheet) {
            sheet->removeFromSuperview();
            sheet->deleteLater();
        }
    });
}

void HDloginViewController::hdLoginFail(const QString& text)
{
    // A failure replaces the text of an overlay already on screen. With none showing, the notice
    // is dropped, so the panels have to raise their waiting tip before they start a request.
    if (!tips())
        return;
    m_tips->setTipNormalTypeAndContent(text);
    removeTipsLater();
}

void HDloginViewController::hdLoginSuccess()
{
    // The waiting tip goes at once so that it does not ride down with the screen.
    removeTips();
    slideAway(kSuccessSlideSeconds, true);
}

void HDloginViewController::backButtonClicked() { slideAway(kSlideSeconds, false); }

void HDloginViewController::slideAway(double seconds, bool succeeded)
{
    // The keyboard is given up by the panel that m_viewTag names, the same choice
    // didMoveToSuperview makes.
    if (m_viewTag == 0 && m_hduserLoginView)
        m_hduserLoginView->hdUserNameTextField()->resignFirstResponder();
    else if (m_viewTag != 0 && m_hdregisteView)
        m_hdregisteView->hdUserNameTextField()->resignFirstResponder();
    QPointer<HDloginViewController> self(this);
    ui::Animation::animate(
        seconds,
        [this] {
            QRectF frame = this->frame();
            // The top edge moves to the screen's own height: a 768 high screen ends at y = 768,
            // below its host's visible area.
            frame.moveTop(frame.height());
            setFrame(frame);
        },
        [self, succeeded](bool) {
            if (!self)
                return;
            // The screen leaves its superview first and the handler runs last, because the owner
            // releases the screen there. Nothing may use self after that call. The back button
            // takes the same path but calls no handler.
            self->removeFromSuperview();
            if (succeeded && self->m_onLoginSucceeded)
                self->m_onLoginSucceeded();
        });
}
