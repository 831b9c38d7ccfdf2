/*
 * Builds the composer panel, keeps the count of characters left and carries a post from tap to
 * result. SenderEvent() waits for the saved login, asks for a login if needed and comes back
 * through sinaweiboDidLogIn(); OnSender() then locks the input, shows a tip and posts. The request
 * callbacks end in showResult(), which unlocks, or in another login when the token was refused.
 * Text and link may be set before the view is loaded, so the widget pointers are checked there.
 * Two timers, for closing and for removing the tip, run after a result.
 */
#include "screens/share/WeiBoShareViewControllerHD.h"

#include "commonview/HDTipsView.h"
#include "foundation/UIColorColorEx.h"
#include "screens/share/ShareImages.h"
#include "screens/share/WeiBoShareViewControllerHDDelegate.h"
#include "share/SinaWeibo_MUBIX.h"
#include "share/WeiboTextCount.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <utility>

namespace {

QColor hex(const char* text) { return UIColorColorEx::colorWithHexString(QString::fromLatin1(text)); }

ui::ImageView* imageView(const QRectF& frame, const QString& name, const QColor& fallback)
{
    auto* v = new ui::ImageView(frame);
    const QImage image = ui::Image::named(name);
    v->setImage(image);
    if (image.isNull())
        v->setBackgroundColor(fallback);
    return v;
}

} // namespace

WeiBoShareViewControllerHD::WeiBoShareViewControllerHD()
    : MubixHDViewController(QStringLiteral("新浪微博分享"))
{
}

WeiBoShareViewControllerHD::~WeiBoShareViewControllerHD()
{
    auto clock = platform::Clock::shared();
    // Both timers' callbacks work on this page, so they are stopped before it goes.
    clock->cancel(m_closeTimer);
    clock->cancel(m_tipTimer);
    // RemoveTipsView() only detaches the tip; without a superview nothing else deletes it.
    if (m_tipsView && !m_tipsView->superview())
        delete m_tipsView.data();
    if (auto weibo = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX())
        weibo->RemoveSinaWeiboDelegate(this);
    // The view goes in the base's destructor, when this page is no delegate any more: a field
    // still being edited then ends its editing without telling it.
    if (isViewLoaded())
        m_textView->setDelegate(nullptr);
}

void WeiBoShareViewControllerHD::viewDidLoad()
{
    ui::View* composer = view();
    composer->setFrame(QRectF(0, 0, kWidth, kHeight));
    composer->setBackgroundColor(QColor(0, 0, 0, 77));
    m_backgroundView = imageView(QRectF(0, 0, kWidth, kHeight), QStringLiteral("weiboFrame.png"), hex("#f4f1ec"));
    m_backgroundView->setUserInteractionEnabled(true);
    composer->addSubview(m_backgroundView);
    buildHeader(m_backgroundView);
    buildCentre(m_backgroundView);
    buildButtons(m_backgroundView);
    SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()->AddSinaWeiboDelegate(this);
    // Text set before the view existed waited in m_pendingText; null means none was given.
    if (!m_pendingText.isNull())
        setText(m_pendingText);
}

void WeiBoShareViewControllerHD::buildHeader(ui::View* panel)
{
    auto* header = imageView(QRectF(0, 0, kWidth, 55), QStringLiteral("weiboSinaTop.png"), hex("#df3d49"));
    auto* icon = new ui::ImageView(QRectF(23, 0, 90, 55));
    icon->setImage(ui::Image::named(QStringLiteral("weiboshareSinaIcon.png")));
    icon->setContentMode(ui::ImageView::ContentMode::Center);
    header->addSubview(icon);
    auto* title = new ui::Label(header->bounds());
    title->setText(QStringLiteral("新浪微博分享"));
    title->setTextColor(Qt::white);
    title->setFont(ui::Font::systemFont(20));
    title->setTextAlignment(Qt::AlignCenter);
    header->addSubview(title);
    panel->addSubview(header);
}

void WeiBoShareViewControllerHD::buildCentre(ui::View* panel)
{
    m_centerView = new ui::View(QRectF(23, 85, 554, 146));
    m_centerView->setClipsToBounds(true);
    m_inpuBackView = imageView(m_centerView->bounds(), QStringLiteral("weiboInputFrame-normal.png"), Qt::white);
    m_centerView->addSubview(m_inpuBackView);
    m_textView = new ui::TextField(QRectF(10, 10, 534, 106));
    m_textView->setFont(ui::Font::systemFont(17));
    m_textView->setTextColor(hex("#333333"));
    m_textView->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textView->setDelegate(this);
    m_textView->addTarget(ui::Control::EditingChanged, [this] { CheckHasCount(); }, this);
    m_centerView->addSubview(m_textView);
    m_labelHasCount = new ui::Label(QRectF(554 - 110, 146 - 22, 100, 22));
    m_labelHasCount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelHasCount->setTextColor(hex("#666666"));
    m_centerView->addSubview(m_labelHasCount);
    m_labelTotleTextCount = new ui::Label(QRectF(554 - 50, 146 - 22, 40, 22));
    m_labelTotleTextCount->setTextColor(hex("#666666"));
    m_labelTotleTextCount->setText(QStringLiteral("/%1").arg(m_maxTextCount));
    // Hidden but still needed: CheckHasCount() takes the normal count colour from this label.
    m_labelTotleTextCount->setHidden(true);
    m_centerView->addSubview(m_labelTotleTextCount);
    panel->addSubview(m_centerView);
    // Must follow both labels: CheckHasCount() tests only m_labelHasCount before it reads the
    // other one.
    CheckHasCount();
}

void WeiBoShareViewControllerHD::buildButtons(ui::View* panel)
{
    // 577 is the right edge of the centre view (23 + 554). The send button spans x 475 to 577 and
    // the cancel button 363 to 465, 10 apart.
    m_buttonSender = new ui::Button(QRectF(577 - 102, 288 - 40, 102, 40));
    ShareImages::dress(m_buttonSender, QStringLiteral("weiboSender-normal.png"), QStringLiteral("weiboSender-click.png"),
                       QStringLiteral("发送"), hex("#333333"));
    m_buttonSender->addTarget(ui::Control::TouchUpInside, [this] { SenderEvent(); }, this);
    m_buttonCancel = new ui::Button(QRectF(465 - 102, 288 - 40, 102, 40));
    ShareImages::dress(m_buttonCancel, QStringLiteral("weiboCancel-normal.png"), QStringLiteral("weiboCancel-click.png"),
                       QStringLiteral("取消"), hex("#333333"));
    m_buttonCancel->addTarget(ui::Control::TouchUpInside, [this] { CancelEvent(); }, this);
    ui::EscapeKey::answerWith(m_buttonCancel);
    panel->addSubview(m_buttonSender);
    panel->addSubview(m_buttonCancel);
}

// Once the field exists it is the source of the text; m_pendingText does not follow what is typed.
QString WeiBoShareViewControllerHD::text() const { return m_textView ? m_textView->text() : m_pendingText; }

void WeiBoShareViewControllerHD::setText(const QString& text)
{
    m_pendingText = text;
    if (m_textView) {
        m_textView->setText(text);
        CheckHasCount();
    }
}

// With the default limit of 130, a count of 20 leaves 110 and a count of 135 gives -5, which
// CheckHasCount() shows in red.
int WeiBoShareViewControllerHD::charactersLeft() const { return m_maxTextCount - WeiboTextCount::count(text()); }

void WeiBoShareViewControllerHD::CheckHasCount()
{
    if (!m_labelHasCount)
        return;
    const int left = charactersLeft();
    m_labelHasCount->setTextColor(left < 0 ? hex("#df3d49") : m_labelTotleTextCount->textColor());
    m_labelHasCount->setText(QString::number(left));
}

void WeiBoShareViewControllerHD::setCatchUrl(const QString& link)
{
    // The link is kept out of the field and joined to the text only in OnSender(), so the limit is
    // recomputed for it and the count refreshed.
    m_catchUrl = link;
    m_maxTextCount = WeiboTextCount::limitForLink(link);
    if (m_labelTotleTextCount)
        m_labelTotleTextCount->setText(QStringLiteral("/%1").arg(m_maxTextCount));
    CheckHasCount();
}

void WeiBoShareViewControllerHD::SenderEvent()
{
    const auto weibo = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX();
    // Whether the saved login holds is known once the secret store has answered: the tap goes
    // on then (a keyring that hangs answers within its bound), and taps meanwhile go with it.
    if (weibo->restoring()) {
        // exchange() returns the old value: the first tap finds false and registers the callback,
        // later ones find true and add nothing, so several taps lead to one send.
        if (!std::exchange(m_sendWaitsForLogin, true)) {
            QPointer<WeiBoShareViewControllerHD> self(this);
            weibo->whenRestored([self] {
                if (!self)
                    return;
                self->m_sendWaitsForLogin = false;
                self->SenderEvent();
            });
        }
        return;
    }
    SinaWeibo* client = weibo->sinaWeibo();
    if (client->isAuthValid())
        OnSender();
    else
        client->logIn(); // a successful login sends (sinaweiboDidLogIn)
}

// Goes through SenderEvent() rather than OnSender(), so the login is checked again before posting.
void WeiBoShareViewControllerHD::sinaweiboDidLogIn(SinaWeibo*) { SenderEvent(); }

void WeiBoShareViewControllerHD::OnSender()
{
    if (!m_tipsView)
        m_tipsView = new HDTipsView(QRectF(0, 0, 200, 30));
    // A removal timer left from the last result would take this new tip away: after a failure at 0
    // ms, a new send at 1500 ms would lose its tip at 2000 ms.
    platform::Clock::shared()->cancel(m_tipTimer);
    m_tipsView->setTipContent(QStringLiteral("正在发送分享"), HDTipsView::Indicator);
    m_tipsView->setCenter(view()->bounds().center());
    view()->addSubview(m_tipsView);
    // The field and the send button stay locked until UnLock(), so the text cannot be edited or
    // sent by a second tap meanwhile; cancel stays usable.
    m_centerView->setUserInteractionEnabled(false);
    m_buttonSender->setEnabled(false);
    SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()->sendWeiBoWithText(text() + m_catchUrl, m_shareImage, this);
}

void WeiBoShareViewControllerHD::requestDidFinishLoadingWithResult(SinaWeiboRequest*, const QVariantMap& result)
{
    // A result without error_code yields an invalid QVariant, whose toInt() is 0, so it counts as
    // success.
    const bool succeeded = result.value(QStringLiteral("error_code")).toInt() == 0;
    if (!succeeded && loginAgainAfterRefusedToken())
        return;
    showResult(succeeded);
}

void WeiBoShareViewControllerHD::requestDidFailWithError(SinaWeiboRequest*, const QString&)
{
    if (!loginAgainAfterRefusedToken())
        showResult(false);
}

// The client forgets a token the platform refused: the share is not lost, the authorisation page
// opens again and a successful login sends it (sinaweiboDidLogIn).
bool WeiBoShareViewControllerHD::loginAgainAfterRefusedToken()
{
    SinaWeibo* client = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()->sinaWeibo();
    // Still logged in means the failure had another cause, and the caller shows it.
    if (client->isLoggedIn())
        return false;
    // The refused request brings no further result, so the tip and the lock are cleared here; the
    // user can try again if the login is given up.
    RemoveTipsView();
    UnLock();
    client->logIn();
    return true;
}

void WeiBoShareViewControllerHD::showResult(bool succeeded)
{
    if (m_tipsView) {
        m_tipsView->setTipContent(succeeded ? QStringLiteral("分享成功") : QStringLiteral("分享失败"), HDTipsView::Normal);
        m_tipsView->setCenter(view()->bounds().center());
    }
    auto clock = platform::Clock::shared();
    // Success closes the composer after 1000 ms, before the tip's 2000 ms are over. After a
    // failure it stays open with its text, for another try.
    if (succeeded)
        m_closeTimer = clock->schedule(kCloseAfterSuccessMs, this, [this] {
            m_closeTimer = 0;
            CancelEvent();
        });
    m_tipTimer = clock->schedule(kTipMs, this, [this] {
        m_tipTimer = 0;
        RemoveTipsView();
    });
    UnLock();
}

void WeiBoShareViewControllerHD::UnLock()
{
    m_centerView->setUserInteractionEnabled(true);
    m_buttonSender->setEnabled(true);
}

void WeiBoShareViewControllerHD::RemoveTipsView()
{
    if (m_tipsView)
        m_tipsView->removeFromSuperview();
}

void WeiBoShareViewControllerHD::CancelEvent()
{
    // Also the end of a successful post, through m_closeTimer. Without a delegate nothing happens.
    if (auto* d = m_delegate.get())
        d->WeiBoShareViewControllerHDClose(this);
}

void WeiBoShareViewControllerHD::textFieldDidBeginEditing(ui::TextField*)
{
    const QImage on = ui::Image::named(QStringLiteral("weiboInputFrame-on.png"));
    if (!on.isNull())
        m_inpuBackView->setImage(on);
}

void WeiBoShareViewControllerHD::textFieldDidEndEditing(ui::TextField*)
{
    const QImage normal = ui::Image::named(QStringLiteral("weiboInputFrame-normal.png"));
    if (!normal.isNull())
        m_inpuBackView->setImage(normal);
}

void WeiBoShareViewControllerHD::StartInAnimation()
{
    ui::View* panel = view();
    // The frame must already be the final place. With y 72 and height 313 the panel starts at
    // -241, slides to 92 and settles at 72.
    const QRectF place = panel->frame();
    ui::Animation::performWithoutAnimation([&] { panel->setFrame(place.translated(0, -place.height())); });
    // The view may be gone when the first slide ends, so the second one checks.
    const QPointer<ui::View> guard(panel);
    ui::Animation::animate(0.25, [panel, place] { panel->setFrame(place.translated(0, 20)); },
                           [guard, place](bool) {
                               if (guard)
                                   ui::Animation::animate(0.1, [guard, place] { guard->setFrame(place); });
                           });
}
