/*
 * Draws the skin's bar image and fills the navigation item with typed buttons. NarBarBtn gets a
 * button from typedButton, puts it in a container, records the type for its side and wires the tap
 * to TouchUpLeft or TouchUpRight, which pass it to the delegate, or drop it when none is set.
 * Changing a type later builds a new container for the top item instead of altering the old one.
 */
#include "commonview/MXNavigationBar.h"

#include "commonview/BarButtonItem.h"
#include "commonview/NavigationItem.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QImage barImage() { return WidgetArtwork::skinned(QStringLiteral("mx_nav_bar.png")); }

// Titles of the text buttons 3 to 9 (6 has none).
const char* const kTitles[] = {"取消", "完成", "全选", nullptr, "反选", "发送", "返回"};
constexpr int kLastType = 10;

} // namespace

MXNavigationBar::MXNavigationBar(const QRectF& frame)
    : NavigationBar(frame)
{
    setBackgroundImage(barImage());
}

// The right type comes before the left one in the arguments, so swapping them compiles but
// exchanges the buttons.
MXNavigationBar::MXNavigationBar(const QRectF& frame, const QString& title, int rightType, int leftType)
    : MXNavigationBar(frame)
{
    m_item = new NavigationItem(title);
    pushNavigationItem(m_item, false);
    m_item->setLeftBarButtonItem(new BarButtonItem(NarBarBtn(leftType, true)));
    m_item->setRightBarButtonItem(new BarButtonItem(NarBarBtn(rightType, false)));

    m_titleLabel = new ui::Label(QRectF(0, 0, 180, 41));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setFont(UIFontMXFont::MXFontWithSize(18));
    m_titleLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#222222")));
    m_titleLabel->setText(title);
    addSubview(m_titleLabel);
    m_titleLabel->setCenter(QPointF(center().x(), frame.height() / 2));
    // Only the bar's own label shows the title.
    m_item->setTitle(QString());
    setBackgroundColor(Qt::transparent);
}

// Expects a type from 1 to 10, which NarBarBtn checks first; anything else would index kTitles out
// of its range. Null means a type whose container stays empty.
ui::Button* MXNavigationBar::typedButton(int type)
{
    if (type == 2 || type == kLastType)
        return nullptr;
    auto* button = new ui::Button;
    if (type == 1) {
        button->setFrame(0, 0, 50, 44);
        button->setBackgroundImage(WidgetArtwork::skinned(QStringLiteral("nav-bar-back-button.png")));
        button->setBackgroundImage(WidgetArtwork::skinned(QStringLiteral("nav-bar-back-button-pressed.png")),
                                   ui::Control::Highlighted);
        button->setTitleColor(Qt::white);
        return button;
    }
    button->setFrame(0, 0, 49, 30);
    // Types 3 to 9 map to indexes 0 to 6; type 6 meets the null entry and stays untitled.
    if (const char* title = kTitles[type - 3])
        button->setTitle(QString::fromUtf8(title));
    button->setBackgroundImage(WidgetArtwork::skinned(QStringLiteral("s_naviationbar_button_nopicture_default.png")));
    button->setBackgroundImage(WidgetArtwork::skinned(QStringLiteral("s_naviationbar_button_nopicture_press.png")),
                               ui::Control::Highlighted);
    if (type != 3) {
        button->titleLabel()->setShadowColor(Qt::black);
        button->titleLabel()->setShadowOffset(QPointF(0.2, -1.0));
    }
    button->titleLabel()->setTextAlignment(Qt::AlignHCenter);
    return button;
}

ui::View* MXNavigationBar::NarBarBtn(int type, bool left)
{
    // Compared as unsigned: negative types are out of range too.
    if (type == 0 || unsigned(type) > unsigned(kLastType))
        return nullptr;
    // From here on a container is returned even when there is no button, as for types 2 and 10.
    auto* container = new ui::View;
    ui::Button* button = typedButton(type);
    if (button) {
        button->addTarget(
            ui::Control::TouchUpInside, [this, button, left] { left ? TouchUpLeft(button) : TouchUpRight(button); },
            this);
        button->titleLabel()->setBackgroundColor(Qt::transparent);
        button->setBackgroundColor(Qt::transparent);
        button->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(14));
    }
    (left ? m_lType : m_rType) = type;
    container->setBackgroundColor(Qt::transparent);
    // The container takes the button's size, 50 x 44 for type 1 and 49 x 30 for the others, or an
    // empty frame without one.
    container->setFrame(button ? button->frame() : QRectF());
    if (button)
        container->addSubview(button);
    return container;
}

void MXNavigationBar::setLeftType(int type)
{
    if (NavigationItem* top = topItem())
        top->setLeftBarButtonItem(new BarButtonItem(NarBarBtn(type, true)));
    // NarBarBtn records the type only when it makes a container; this also covers a bar without a
    // top item and types such as 0.
    m_lType = type;
}

void MXNavigationBar::setRightType(int type)
{
    if (NavigationItem* top = topItem())
        top->setRightBarButtonItem(new BarButtonItem(NarBarBtn(type, false)));
    m_rType = type;
}

// Replaces whatever right type was set before, so a caller wanting another one must set it again
// afterwards.
void MXNavigationBar::setSkin()
{
    setBackgroundImage(barImage());
    setRightType(3);
}

void MXNavigationBar::TouchUpLeft(ui::Button* sender)
{
    if (MXNavigationBarDelegate* d = mxdelegate())
        d->TouchUpLeft(sender);
}

void MXNavigationBar::TouchUpRight(ui::Button* sender)
{
    if (MXNavigationBarDelegate* d = mxdelegate())
        d->TouchUpRight(sender);
}

// Fetches the image anew on each draw, so a repaint follows the current skin, and stretches it
// over the whole bar whatever part was asked for.
void MXNavigationBar::draw(QPainter* painter, const QRectF&)
{
    painter->drawImage(QRectF(0, 0, width(), height()), barImage());
}

// For a width of 50 the centre is at x 30 on the left and 290 on the right, where the button ends
// at 315. Fractions are cut off: a width of 49 gives 29.5, so 29.
QPointF MXNavigationBar::BtnCGRectMack(bool left, const QRectF& frame)
{
    const qreal x = left ? frame.width() / 2 + 5 : 315 - frame.width() / 2;
    return QPointF(std::trunc(x), 22);
}

// With p at (0, 0) and radius 10 the outline runs down to (0, 10), along the arc to (10, 0) and
// back to p, which leaves the sliver outside the circle. It is filled with the painter's current
// brush, so that must be set beforehand; a mirroring transformation turns the shape into another
// corner.
void MXNavigationBar::drawLeftRoundedCornerAtPoint(QPainter* painter, const QPointF& p, qreal radius,
                                                   const QTransform& transformation)
{
    QPainterPath corner(p);
    corner.lineTo(p.x(), p.y() + radius);
    // From the left of the circle (angle pi) up to its top (-pi/2), the short way round.
    corner.arcTo(QRectF(p.x(), p.y(), 2 * radius, 2 * radius), 180, -90);
    corner.lineTo(p);
    painter->fillPath(transformation.map(corner), painter->brush());
}
