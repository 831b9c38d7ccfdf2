/*
 * Turns a type number into a dressed button, either bare or wrapped in a BarButtonItem. A button
 * starts transparent with its action from plainButton; the two title factories then look up the
 * type's row with lookOf and let dress apply its size and images, and a type without a row becomes
 * a text button. Two of the bar item factories also shift the image through insets from system
 * version 7 on. Apart from the buttons, an alert helper shows an alert and searches its view tree
 * for the tall message label.
 */
#include "commonview/LLViewExtend.h"

#include "commonview/BarButtonItem.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace {

QImage skin(const char* name) { return WidgetArtwork::skinned(QString::fromLatin1(name)); }

enum class Use { Image, Background };

// A button of a type: its size and its normal and pressed images, as images or backgrounds.
struct ImageLook {
    int type;
    qreal width, height;
    const char* normal;
    const char* highlighted;
    Use use;
};

// A type may look different here and in kButtonLooks: type 5 is 54 wide here and 50 there, and
// type 9 has a row only here.
constexpr ImageLook kBarItemLooks[] = {
    {1, 50, 44, "nav-bar-back-button.png", "nav-bar-back-button-pressed.png", Use::Image},
    {5, 54, 44, "mxmore_default.png", "mxmore_pressed.png", Use::Image},
    {6, 60, 44, "nav-bar-mvcache-button.png", "nav-bar-mvcache-button_press.png", Use::Image},
    {7, 60, 44, "net_list_refresh_normal.png", "net_list_refresh_pressed.png", Use::Image},
    {9, 60, 44, "songs_share_icon_normal.png", "songs_share_icon_selected.png", Use::Image},
};
constexpr ImageLook kButtonLooks[] = {
    {1, 50, 44, "nav-bar-back-button.png", "nav-bar-back-button-pressed.png", Use::Background},
    {5, 50, 44, "mxmore_default.png", "mxmore_pressed.png", Use::Background},
    {6, 60, 44, "nav-bar-mvcache-button.png", "nav-bar-mvcache-button_press.png", Use::Image},
    {7, 60, 44, "net_list_refresh_normal.png", "net_list_refresh_pressed.png", Use::Background},
};
// The zero width makes dress leave the frame alone, so callers set the size themselves, 49 x 30 or
// 43 x 31.
constexpr ImageLook kTextButton = {0,
                                   0,
                                   0,
                                   "s_naviationbar_button_nopicture_default.png",
                                   "s_naviationbar_button_nopicture_press.png",
                                   Use::Background};

// Null means that the type has no row, which callers take as the sign to build a text button.
template <size_t N> const ImageLook* lookOf(const ImageLook (&looks)[N], int type)
{
    for (const ImageLook& look : looks) {
        if (look.type == type)
            return &look;
    }
    return nullptr;
}

// The images, and the size when the look has one.
void dress(ui::Button* button, const ImageLook& look)
{
    if (look.width > 0)
        button->setFrame(0, 0, look.width, look.height);
    if (look.use == Use::Image) {
        button->setImage(skin(look.normal));
        button->setImage(skin(look.highlighted), ui::Control::Highlighted);
    } else {
        button->setBackgroundImage(skin(look.normal));
        button->setBackgroundImage(skin(look.highlighted), ui::Control::Highlighted);
    }
}

ui::Button* plainButton(const QRectF& frame, const LLViewExtend::Action& action)
{
    auto* button = new ui::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    if (action)
        button->addTarget(ui::Control::TouchUpInside, action);
    return button;
}

void titleShadow(ui::Button* button, const QColor& colour, const QPointF& offset)
{
    button->titleLabel()->setShadowColor(colour);
    button->titleLabel()->setShadowOffset(offset);
}

} // namespace

// The title is used only when the type has no row: type 1 shows the back image and drops the text,
// while type 3 gets a 49 x 30 button with it.
BarButtonItem* LLViewExtend::BarButtonItemWithTitle(const QString& title, int type, Action action)
{
    ui::Button* button = plainButton(QRectF(), action);
    button->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(15));
    const ImageLook* look = lookOf(kBarItemLooks, type);
    if (look) {
        dress(button, *look);
    } else {
        button->setFrame(0, 0, 49, 30);
        button->setTitle(title);
        dress(button, kTextButton);
        button->titleLabel()->setTextAlignment(Qt::AlignHCenter);
    }
    if (MXCommonTools::isOSVersionGreaterThan_7())
        adjustPosition(button, type);
    return new BarButtonItem(button);
}

// The cases match the rows of kBarItemLooks, so a type added there needs one here too if its image
// is to be shifted. Other types keep their insets, as their picture is a background and not an
// image.
void LLViewExtend::adjustPosition(ui::Button* button, int type)
{
    if (type == 1)
        button->setImageEdgeInsets({0, -20, 0, 0});
    else if (type == 5 || type == 6 || type == 7 || type == 9)
        button->setImageEdgeInsets({0, 0, 0, -20});
}

BarButtonItem* LLViewExtend::BarButtonItemWithImage(const QImage&, int type, Action action)
{
    ui::Button* button = plainButton(QRectF(0, 0, 50, 44), action);
    // The zero width keeps the 50 x 44 frame given above; type 4 stays a clear area that still
    // runs the action.
    if (type != 4)
        dress(button, {0, 0, 0, "s_naviationbar_button_default.png", "s_naviationbar_button_pressed.png", Use::Image});
    if (MXCommonTools::isOSVersionGreaterThan_7())
        button->setImageEdgeInsets({0, -20, 0, 0});
    return new BarButtonItem(button);
}

BarButtonItem* LLViewExtend::BarButtonItemWithtype(int type, Action action)
{
    ui::Button* button = plainButton(QRectF(0, 0, 50, 44), action);
    // Borrows the back images of the first kButtonLooks row, so that row has to stay first.
    if (type != 4)
        dress(button, {0, 0, 0, kButtonLooks[0].normal, kButtonLooks[0].highlighted, Use::Background});
    return new BarButtonItem(button);
}

ui::Button* LLViewExtend::ButtonItemWithTitle(const QString& title, int type, Action action)
{
    ui::Button* button = plainButton(QRectF(), action);
    button->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(15));
    if (const ImageLook* look = lookOf(kButtonLooks, type)) {
        dress(button, *look);
        return button;
    }
    // Type 8 ignores the title passed in and has its own fixed text.
    if (type == 8) {
        button->setFrame(0, 0, 43, 31);
        button->setTitle(QStringLiteral("多选"));
        dress(button, kTextButton);
        titleShadow(button, Qt::black, QPointF(0.2, -1));
    } else {
        button->setFrame(0, 0, 50, 44);
        button->setTitle(title);
        dress(button,
              {0, 50, 44, "s_naviationbar_button_default.png", "s_naviationbar_button_pressed.png", Use::Background});
        // Passing the label's own offset back in changes the shadow's colour only.
        titleShadow(button, QColor::fromRgbF(0, 0, 0, 0.5f), button->titleLabel()->shadowOffset());
    }
    button->titleLabel()->setTextAlignment(Qt::AlignHCenter);
    return button;
}

namespace {
// Searches depth first in subview order, so a label nested in an earlier child wins over a later
// sibling. The limit is exclusive: of labels 20, 40 and 60 high, the last is found.
ui::Label* firstTallLabel(ui::View* view)
{
    for (ui::View* child : view->subviews()) {
        if (auto* label = qobject_cast<ui::Label*>(child); label && label->height() > 40)
            return label;
        if (ui::Label* found = firstTallLabel(child))
            return found;
    }
    return nullptr;
}
} // namespace

// False means that there was no alert or that it could not be shown, in which case it has not been
// deleted here. True means it was shown, even if no label was tall enough to be aligned.
bool LLViewExtend::showWithLeftAligment(ui::AlertView* alert)
{
    if (!alert || !alert->show())
        return false;
    if (ui::Label* message = firstTallLabel(alert))
        message->setTextAlignment(Qt::AlignLeft);
    return true;
}
