/*
 * Shows the current user's name on a small card and carries out a confirmed log-out. The log-out
 * button opens an alert whose delegate is this panel; its OK leads to setOutLoginMessage, its
 * Cancel only hides the alert. Logging out clears the shared login state first, then tells the
 * rest of the application through notices, and finally takes the panel off the screen.
 */
#include "screens/account/HDuserMessageViewController.h"

#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "account/UserOpBLL.h"
#include "commonview/HDdelectAlertView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "platform/NotificationCenter.h"
#include "screens/account/AccountArtwork.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "settings/ConfigProtocol.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Touch.h"

HDuserMessageViewController::HDuserMessageViewController(const QSizeF& hostSize)
    : ui::View(QRectF(QPointF(0, 0), hostSize))
{
    setBackgroundColor(QColor(0, 0, 0, 0));
    auto* tap = new ui::TapGestureRecognizer(this);
    tap->addTarget([this] { removeFromSuperview(); });
    // A tap on the log-out button is the button's own.
    tap->setShouldReceiveTouch([this](const ui::Touch& touch) {
        // Returning false keeps the touch from the closing tap. The test runs at touch time, when
        // addViewItem has long set m_cancelLoginBtn, although the handler is installed before
        // that.
        return !(m_cancelLoginBtn->superview() && qobject_cast<ui::Button*>(touch.view));
    });
    addGestureRecognizer(tap);

    m_bgImageView = new ui::ImageView(QRectF(61, 5, 294, 169));
    m_bgImageView->setImage(AccountArtwork::image(QStringLiteral("hd_userImageBg.png")));
    // Flexible right and bottom margins keep the card at its top left position when the host is
    // resized.
    m_bgImageView->setAutoresizingMask(FlexibleRightMargin | FlexibleBottomMargin);
    m_bgImageView->setUserInteractionEnabled(true);
    addSubview(m_bgImageView);
    addViewItem();
}

// Defined here, where HDdelectAlertView is a complete type; the header only declares it, and
// destroying the unique_ptr needs the full type.
HDuserMessageViewController::~HDuserMessageViewController() = default;

void HDuserMessageViewController::addViewItem()
{
    // Button and name label share the card's middle: 111 + 72 / 2 = 147 and 28 + 238 / 2 = 147,
    // half of 294.
    m_cancelLoginBtn = new ui::Button(QRectF(111, 99, 72, 40));
    m_cancelLoginBtn->setBackgroundImage(AccountArtwork::image(QStringLiteral("hd_cancelLoginBtn_Nomal.png")),
                                         ui::Control::Normal);
    m_cancelLoginBtn->setBackgroundImage(AccountArtwork::image(QStringLiteral("hd_cancelLoginBtn_click.png")),
                                         ui::Control::Highlighted);
    m_cancelLoginBtn->addTarget(ui::Control::TouchUpInside, [this] { netlistFileSizeLimit(); }, this);
    m_bgImageView->addSubview(m_cancelLoginBtn);

    m_userNameLabel = new ui::Label(QRectF(28, 15, 238, 100));
    m_userNameLabel->setFont(UIFontMXFont::MXFontWithSize(20));
    m_userNameLabel->setTextAlignment(Qt::AlignCenter);
    m_userNameLabel->setNumberOfLines(3);
    m_userNameLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    // Read once, while the panel is being built. Without a login the label stays empty, even if a
    // user name is still remembered in the settings.
    m_userNameLabel->setText(isLoginSucceed ? ConfigProtocol::getUserNameMessage() : QString());
    m_bgImageView->addSubview(m_userNameLabel);
}

void HDuserMessageViewController::netlistFileSizeLimit()
{
    // The previous alert is destroyed before the next is made, so the panel never owns two.
    m_alert.reset();
    const QString message = QStringLiteral("注销帐号将不能使用网络收藏夹");
    m_alert = std::make_unique<HDdelectAlertView>(message);
    m_alert->setDelegate(this);
    m_alert->setDelectAlertTitle(message);
    m_alert->setHeadLableStr(QStringLiteral("注销提示"));
    m_alert->showHdDelectAlerView();
}

void HDuserMessageViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    // The alert is hidden, not destroyed, because this call comes from the alert itself. The
    // object is kept until the next confirmation or the end of this panel.
    m_alert->hideHdDelectAlerView();
    setOutLoginMessage();
}

void HDuserMessageViewController::doDelectAlertViewCancelBtn(ui::Button*) { m_alert->hideHdDelectAlerView(); }

void HDuserMessageViewController::setOutLoginMessage()
{
    // Flags, user record and session go before any notice is posted, so observers that read them
    // find nobody logged in.
    isLoginSucceed = false;
    isStartLogin = false;
    g_isautologiin = false;
    UserOpBLL::reSetShareUserInfo();
    // The session ends for good: a start after this one must not log the same account in again
    // (on a shared desktop the next person would get it).
    LoginOutcome::forgetSession();
    const auto center = platform::NotificationCenter::defaultCenter();
    center->post(QStringLiteral("nofication_for_hdloginCancel"));
    center->post(QStringLiteral("nofication_for_refreshNetCollectionList"));
    // The covers of this user's cloud lists are not the next user's.
    HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->removeSavaPathAndCach();
    // Posted after the covers are removed, so an observer that redraws on this notice cannot pick
    // up the old ones.
    center->post(QStringLiteral("updata_user_headimage"));
    removeFromSuperview();
}
