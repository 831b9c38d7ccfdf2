/*
 * Builds the views that the settings panels have in common. centredPanel attaches its result to
 * the parent, whereas titleBar and closeButton return views without a superview, which the caller
 * has to add.
 */
#include "screens/shell/SettingPanelParts.h"

#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

QColor SettingPanelParts::hex(const char* text) { return UIColorColorEx::colorWithHexString(QString::fromLatin1(text)); }

ui::View* SettingPanelParts::centredPanel(ui::View* parent, const QSizeF& size)
{
    auto* panel = new ui::View(QRectF(QPointF(0, 0), size));
    // A 400 x 300 panel in a 1024 x 768 parent gets its centre at (512, 384), so its origin is
    // (312, 234). With all four margins flexible and the size fixed, a resize of the parent is
    // taken up by the margins.
    panel->setCenter(QPointF(parent->width() / 2, parent->height() / 2));
    panel->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                               ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    parent->addSubview(panel);
    return panel;
}

ui::ImageView* SettingPanelParts::titleBar(const QRectF& frame, const QString& image, const QString& title)
{
    auto* bar = new ui::ImageView(frame);
    bar->setImage(ui::Image::named(image));
    // Interaction is on so that controls added to the bar can receive touches.
    bar->setUserInteractionEnabled(true);
    auto* label = new ui::Label(frame);
    label->setText(title);
    label->setTextColor(hex("#ffffff"));
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(UIFontMXFont::boldMXFontWithSize(20));
    bar->addSubview(label);
    return bar;
}

ui::Button* SettingPanelParts::closeButton(const QRectF& frame, const ui::EdgeInsets& insets, int tag,
                                           std::function<void()> action, QObject* context)
{
    auto* close = new ui::Button(frame);
    close->setImage(ui::Image::named(QStringLiteral("hd_setclose_normal.png")));
    close->setImage(ui::Image::named(QStringLiteral("hd_setclose_press.png")), ui::Control::Highlighted);
    // The insets shrink only the picture, so the area that takes touches can be larger than the
    // visible cross.
    close->setImageEdgeInsets(insets);
    close->setTag(tag);
    ui::EscapeKey::answerWith(close);
    close->addTarget(ui::Control::TouchUpInside, std::move(action), context);
    return close;
}
