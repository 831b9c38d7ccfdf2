/*
 * Builds one tab out of child labels and image views and keeps their frames in step as its
 * contents change. The constructor creates the children and then runs the class's own setters, so
 * the starting state and later changes go through the same code. Horizontal places follow the
 * layout type, and the title's height depends on whether there is a tip. The icon and the badge
 * start without a size and take that of the image given to them later.
 */
#include "commonview/SecondTagViewHDCell.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/UIColorColorEx.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPointer>

namespace {
constexpr qreal kBadgeGap = 6;
QColor hex(const char* text) { return UIColorColorEx::colorWithHexString(QString::fromLatin1(text)); }
} // namespace

SecondTagViewHDCell::SecondTagViewHDCell(const QString& title)
    : ui::Button(QRectF(0, 0, kWidth, kHeight))
{
    m_imgIconView = new ui::ImageView(QRectF(0, kHeight / 2, 0, 0));
    addSubview(m_imgIconView);

    m_labelTxt = new ui::Label(QRectF(34, 10, 100, 21));
    m_labelTxt->setFont(ui::Font::systemFont(20));
    m_labelTxt->setText(title);
    m_labelTxt->sizeToFit();
    addSubview(m_labelTxt);

    m_imgNumBack = new ui::ImageView(QRectF(40 + m_labelTxt->width(), 10, 0, 0));
    m_imgNumBack->setAlpha(0);
    addSubview(m_imgNumBack);
    m_labelNumTip = new ui::Label(QRectF(QPointF(0, 0), m_imgNumBack->size()));
    m_labelNumTip->setTextAlignment(Qt::AlignHCenter);
    m_labelNumTip->setTextColor(Qt::white);
    m_labelNumTip->setFont(ui::Font::systemFont(13));
    m_imgNumBack->addSubview(m_labelNumTip);

    m_labelTip = new ui::Label(QRectF(34, 32, 100, 21));
    m_labelTip->setTextColor(hex("#999999"));
    m_labelTip->setFont(ui::Font::systemFont(15));
    addSubview(m_labelTip);

    m_bottomLineView = new ui::ImageView(QRectF(0, kHeight - 2, kWidth, 2));
    m_bottomLineView->setImage(WidgetArtwork::named(QStringLiteral("secondarySeparate.png")));
    m_bottomLineView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleWidth | FlexibleTopMargin);
    addSubview(m_bottomLineView);

    // These run last because they use the children made above; the empty tip also moves the title
    // from y 10 to the vertical middle.
    setCellType(0);
    setIconType(0);
    setSelected(false);
    setNumTip(0);
    setTxtTip(QString());
}

// Moves title and tip sideways only, keeping their y and size. The badge goes behind the title:
// for type 0 and a title 50 wide, its x is 15 + 6 + 50 = 71.
void SecondTagViewHDCell::setCellType(int type)
{
    m_cellType = type;
    const qreal x = type == 0 ? 15 : 34;
    m_labelTxt->setFrame(QRectF(QPointF(x, m_labelTxt->frame().y()), m_labelTxt->size()));
    m_labelTip->setFrame(QRectF(QPointF(x, m_labelTip->frame().y()), m_labelTip->size()));
    m_imgNumBack->setFrame(
        QRectF(QPointF(x + kBadgeGap + m_labelTxt->width(), m_labelTxt->frame().y()), m_imgNumBack->size()));
}

// Places the icon by its present size, so it must run again when that size changes, as
// setIconImage does. In a 180 x 60 cell, a right-hand 20 x 20 icon lands at x 160, y 20.
void SecondTagViewHDCell::setIconType(int type)
{
    m_iconType = type;
    const QSizeF size = m_imgIconView->size();
    const qreal x = type == 0 ? 0 : width() - size.width();
    m_imgIconView->setFrame(QRectF(QPointF(x, height() / 2 - size.height() / 2), size));
    m_imgIconView->setAutoresizingMask(type == 0 ? FlexibleRightMargin : FlexibleLeftMargin);
}

void SecondTagViewHDCell::setIconImage(const QImage& image, const QImage& highlighted)
{
    m_imgIconView->setImage(image);
    m_imgIconView->setHighlightedImage(highlighted);
    m_imgIconView->setFrame(QRectF(m_imgIconView->frame().topLeft(), ui::ImageView::pointSize(image)));
    setIconType(m_iconType);
}

// Starts the badge 6 past the tip label's frame, not past the end of its text: a frame at x 15 and
// 100 wide gives x 121.
void SecondTagViewHDCell::placeBadge()
{
    const QRectF tip = m_labelTip->convertRect(m_labelTip->bounds(), this);
    const QRectF title = m_labelTxt->frame();
    QRectF badge(QPointF(tip.right() + kBadgeGap, 0), m_imgNumBack->size());
    badge.moveCenter(QPointF(badge.center().x(), (title.top() + title.height()) / 2));
    m_imgNumBack->setFrame(badge);
}

void SecondTagViewHDCell::setImgNumBackImage(const QImage& image)
{
    m_imgNumBack->setImage(image);
    // The size comes first: placeBadge keeps the badge's current size and the number label copies
    // it.
    m_imgNumBack->setFrame(QRectF(m_imgNumBack->frame().topLeft(), ui::ImageView::pointSize(image)));
    placeBadge();
    m_labelNumTip->setFrame(QRectF(QPointF(0, 0), m_imgNumBack->size()));
}

void SecondTagViewHDCell::setTxtTip(const QString& tip)
{
    m_txtTip = tip;
    m_labelTip->setText(tip);
    const QRectF title = m_labelTxt->frame();
    // Without a tip the title is centred, one 24 high going to y 30 - 12 = 18, and the badge stays
    // where it was.
    if (tip.isEmpty()) {
        m_labelTip->setAlpha(0);
        m_labelTxt->setFrame(QRectF(QPointF(title.x(), height() / 2 - title.height() / 2), title.size()));
        return;
    }
    m_labelTip->setAlpha(1);
    m_labelTxt->setFrame(QRectF(QPointF(title.x(), 10), title.size()));
    placeBadge();
}

void SecondTagViewHDCell::setNumTip(int count)
{
    m_numTip = count;
    // The text changes at once and only the opacity is animated, so a badge going to 0 reads "0"
    // while it fades.
    m_labelNumTip->setText(count >= 100 ? QStringLiteral("99+") : QString::number(count));
    const QPointer<ui::ImageView> badge = m_imgNumBack;
    const qreal alpha = count != 0 ? 1 : 0;
    ui::Animation::animate(0.25, [badge, alpha] { badge->setAlpha(alpha); });
}

void SecondTagViewHDCell::setSelected(bool selected)
{
    m_labelTxt->setTextColor(hex(selected ? "#0ea9e4" : "#444444"));
    m_imgIconView->setHighlighted(selected);
    ui::Button::setSelected(selected);
}

void SecondTagViewHDCell::setBackgroundImage(const QImage& normal, const QImage& selected)
{
    ui::Button::setBackgroundImage(normal, Normal);
    ui::Button::setBackgroundImage(selected, Selected);
}
