/*
 * Builds the dialog that asks whether to clear the search history, and reports the answer. The
 * constructor creates the whole view tree, a dimming layer with a panel above it, and
 * showAlertView later attaches it to the root view. Both buttons lead to clickAlertBtn, which
 * picks the delegate's method by the button's tag. The controller deletes the view itself only
 * while no parent view holds it.
 */
#include "screens/search/HDClearAlertViewController.h"

#include "commonview/RootScreen.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/search/HDAlertViewdelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

// Adds a picture to the parent, or a plain area of the fallback colour when the artwork cannot be
// found, so the dialog keeps its shape either way.
ui::ImageView* image(ui::View* parent, const QRectF& frame, const char* name, const QColor& fallback)
{
    auto* v = new ui::ImageView(frame);
    const QImage shipped = WidgetArtwork::named(QLatin1String(name));
    if (shipped.isNull())
        v->setBackgroundColor(fallback);
    else
        v->setImage(shipped);
    parent->addSubview(v);
    return v;
}

} // namespace

HDClearAlertViewController::HDClearAlertViewController()
{
    ui::View* root = RootScreen::view();
    // Without a root view a 1024 x 768 area is assumed, which puts the 382 wide panel at x 321.
    const QRectF b = root ? root->bounds() : QRectF(0, 0, 1024, 768);
    m_view = new ui::View(b);
    m_view->setBackgroundColor(Qt::transparent);
    // The dimming is a layer of its own beside the panel; an alpha set on the common parent would
    // fade the panel too.
    auto* black = new ui::View(b);
    black->setBackgroundColor(Qt::black);
    black->setAlpha(0.6);
    black->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(black);
    ui::ImageView* body = image(m_view, QRectF((b.width() - 382) / 2, 72, 382, 212), "alertForCreaterBgImage.png",
                                QColor(0xf8, 0xf4, 0xef));
    // The buttons lie inside this image view, so it has to take part in touch handling for them to
    // be tapped.
    body->setUserInteractionEnabled(true);
    // With all four margins flexible the panel keeps its size and only its position follows a
    // change of the screen.
    body->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                              | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    image(body, QRectF(0, 0, 382, 55), "alertForCreaterHeadImage.png", QColor(0x28, 0x9a, 0xbf));
    // The transparent fallback leaves the heading bar visible where the tag picture is missing.
    image(body, QRectF(51, 0, 90, 55), "alertHeadAddTagImageForAlert.png", Qt::transparent);
    m_headLable = new ui::Label(QRectF(151, 10, 180, 35));
    m_headLable->setText(QStringLiteral("删除提示"));
    m_headLable->setFont(ui::Font::systemFont(18));
    m_headLable->setTextColor(Qt::white);
    m_headLable->setBackgroundColor(Qt::transparent);
    body->addSubview(m_headLable);
    m_messageLabel = new ui::Label(QRectF(23, 85, 336, 45));
    m_messageLabel->setText(QStringLiteral("确定清空搜索历史吗？"));
    m_messageLabel->setTextAlignment(Qt::AlignCenter);
    m_messageLabel->setNumberOfLines(2);
    m_messageLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#3c3c3c")));
    m_messageLabel->setFont(UIFontMXFont::MXFontWithSize(16));
    m_messageLabel->setBackgroundColor(Qt::transparent);
    body->addSubview(m_messageLabel);
    // Makes a button from artwork or, without it, from a coloured area. The title is written only
    // in the second case, so with artwork the caption has to be part of the picture. The normal
    // picture alone decides which case applies.
    const auto button = [this, body](qreal x, const char* normal, const char* pressed, const QString& title, int tag) {
        auto* btn = new ui::Button(QRectF(x, 143, 102, 40));
        const QImage n = WidgetArtwork::named(QLatin1String(normal));
        if (!n.isNull()) {
            btn->setBackgroundImage(n);
            btn->setBackgroundImage(WidgetArtwork::named(QLatin1String(pressed)), ui::Control::Highlighted);
        } else {
            btn->setBackgroundColor(QColor(0x28, 0x9a, 0xbf));
            btn->setTitle(title);
            btn->setTitleColor(Qt::white);
        }
        // The tag is all that tells the two buttons apart in clickAlertBtn: 1 confirms, 2 cancels.
        btn->setTag(tag);
        btn->addTarget(ui::Control::TouchUpInside, [this, btn] { clickAlertBtn(btn); }, this);
        body->addSubview(btn);
        return btn;
    };
    // The first button ends at 247, 10 short of the second, which ends at 359 in line with the
    // message label's right edge.
    m_okButton = button(145, "alertForCreateOkNomal.png", "alertForCreateOkClick.png", QStringLiteral("确定"), 1);
    m_cancelButton = button(257, "alertForCreateCancelNomal.png", "alertForCreateCancelClick.png", QStringLiteral("取消"), 2);
    // The Escape key gives the same answer as the cancel button.
    ui::EscapeKey::answerWith(m_cancelButton);
}

HDClearAlertViewController::~HDClearAlertViewController()
{
    // Once attached, the view belongs to its parent view, and deleting it here would take it out
    // of the parent's hands.
    if (m_view && !m_view->superview())
        delete m_view;
}

void HDClearAlertViewController::showAlertView()
{
    // With no root view nothing is shown, and the view stays with this controller.
    if (ui::View* root = RootScreen::view())
        root->addSubview(m_view);
}

void HDClearAlertViewController::clickAlertBtn(ui::Button* button)
{
    // Without a delegate a press has no effect, so one must be set for the dialog to be answered.
    if (!m_alertdelegate)
        return;
    if (button->tag() == 1)
        m_alertdelegate->OkBtnClicked(button);
    else if (button->tag() == 2)
        m_alertdelegate->CancelBtnClicked(button);
}
