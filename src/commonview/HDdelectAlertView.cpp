/*
 * Builds a delete prompt as one view tree, a dim sheet with a panel above it, and puts that tree
 * on the root screen when asked to show. The constructor makes every view, so texts and buttons
 * can be changed before the dialog appears. Both buttons lead to clickAlertBtn, which tells them
 * apart by tag and passes the answer to the delegate. Showing and hiding move the panel through
 * AlertPanelMotion, and the tree's superview decides whether the destructor deletes it.
 */
#include "commonview/HDdelectAlertView.h"

#include "commonview/AlertPanelMotion.h"
#include "commonview/RootScreen.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
constexpr qreal kPanelWidth = 382;
constexpr qreal kPanelTop = 72;
constexpr int kOkTag = 0;
constexpr int kCancelTag = 1;
} // namespace

HDdelectAlertView::HDdelectAlertView(const QString& title)
    : m_titleStr(title)
{
    ui::View* root = RootScreen::view();
    // Without a root view the bounds are empty; the views are still built, so the setters and
    // accessors have something to work on.
    const QRectF bounds = root ? root->bounds() : QRectF();
    m_view = new ui::View(bounds);
    m_view->setBackgroundColor(Qt::transparent);

    m_blackBg = new ui::View(bounds);
    m_blackBg->setBackgroundColor(Qt::black);
    m_blackBg->setAlpha(0.6);
    m_blackBg->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(m_blackBg);

    // Centred across the root and fixed 72 pt from its top: on a root 1024 wide, x is (1024 - 382)
    // / 2 = 321.
    m_body = new ui::ImageView(QRectF((bounds.width() - kPanelWidth) / 2, kPanelTop, kPanelWidth, 212));
    m_body->setImage(WidgetArtwork::named(QStringLiteral("alertForCreaterBgImage.png")));
    m_view->addSubview(m_body);
    buildPanel();
    m_body->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
}

HDdelectAlertView::~HDdelectAlertView()
{
    // A shown dialog's view belongs to the root screen until it is dismissed.
    if (m_view && !m_view->superview())
        delete m_view;
}

void HDdelectAlertView::buildPanel()
{
    m_body->addSubview(new ui::ImageView(WidgetArtwork::named(QStringLiteral("alertForCreaterHeadImage.png"))));
    // last() is the header image added just above, so no other subview may be added between these
    // two lines.
    m_body->subviews().last()->setFrame(0, 0, kPanelWidth, 55);
    m_headTag = new ui::ImageView(QRectF(51, 0, 90, 55));
    m_headTag->setImage(WidgetArtwork::named(QStringLiteral("alertHeadAddTagImageForAlert.png")));
    m_body->addSubview(m_headTag);

    m_headLable = new ui::Label(QRectF(151, 10, 180, 35));
    m_headLable->setFont(ui::Font::systemFont(18));
    m_headLable->setTextColor(Qt::white);
    m_headLable->setTextAlignment(Qt::AlignLeft);
    m_headLable->setText(QStringLiteral("删除提示"));
    m_body->addSubview(m_headLable);
    // The buttons sit inside this image view, so it is explicitly set to take part in user
    // interaction.
    m_body->setUserInteractionEnabled(true);

    m_messageLabel = new ui::Label(QRectF(23, 85, 336, 45));
    m_messageLabel->setTextAlignment(Qt::AlignHCenter);
    m_messageLabel->setNumberOfLines(2);
    m_messageLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#3c3c3c")));
    m_messageLabel->setFont(UIFontMXFont::MXFontWithSize(16));
    // A title of Rock gives 确定删除“Rock”列表？. arg runs once, so a %1 inside the title itself stays as
    // typed.
    m_messageLabel->setText(QStringLiteral("确定删除“%1”列表？").arg(m_titleStr));
    m_body->addSubview(m_messageLabel);

    // OK covers 145 to 247 and Cancel 257 to 359, leaving a gap of 10 pt; the right edge matches
    // that of the message label, 23 + 336 = 359.
    m_okButton = addButton(QRectF(145, 143, 102, 40), "alertForCreateOkNomal.png", "alertForCreateOkClick.png", kOkTag);
    m_cancelButton = addButton(QRectF(257, 143, 102, 40), "alertForCreateCancelNomal.png",
                               "alertForCreateCancelClick.png", kCancelTag);
    // Ties the Escape key to Cancel, so the key gives the same answer as that button.
    ui::EscapeKey::answerWith(m_cancelButton);
}

ui::Button* HDdelectAlertView::addButton(const QRectF& frame, const char* normal, const char* highlighted, int tag)
{
    auto* button = new ui::Button(frame);
    button->setBackgroundImage(WidgetArtwork::named(QString::fromLatin1(normal)));
    button->setBackgroundImage(WidgetArtwork::named(QString::fromLatin1(highlighted)), ui::Control::Highlighted);
    // The tag is read when the click arrives, not when the target is added, so setting it
    // afterwards is in time.
    button->addTarget(
        ui::Control::TouchUpInside, [this, button] { clickAlertBtn(button); }, this);
    button->setTag(tag);
    m_body->addSubview(button);
    return button;
}

void HDdelectAlertView::setDelectAlertTitle(const QString& text) { m_messageLabel->setText(text); }

void HDdelectAlertView::setHeadLableStr(const QString& text) { m_headLable->setText(text); }

void HDdelectAlertView::sethideCancelBtn() { m_cancelButton->setHidden(true); }

void HDdelectAlertView::showHdDelectAlerView()
{
    // The root is looked up again at showing time, since it may have been absent or different at
    // construction. Without one nothing is shown, and the tree stays with this object.
    ui::View* root = RootScreen::view();
    if (!root || !m_view)
        return;
    root->addSubview(m_view);
    AlertPanelMotion::dropIn(m_view, m_body);
}

void HDdelectAlertView::hideHdDelectAlerView()
{
    if (!m_view)
        return;
    AlertPanelMotion::liftOut(m_view, m_body, this);
}

void HDdelectAlertView::clickAlertBtn(ui::Button* sender)
{
    HDdelectAlertViewDelegate* answer = delegate();
    // With no delegate a click has no effect and the dialog stays up.
    if (!answer)
        return;
    // Only the OK tag confirms; a sender with any other tag counts as Cancel, so a new button
    // needs its own branch here.
    if (sender->tag() == kOkTag)
        answer->doDelectAlertViewOkBtn(sender);
    else
        answer->doDelectAlertViewCancelBtn(sender);
}
