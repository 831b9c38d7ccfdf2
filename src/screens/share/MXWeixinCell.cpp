/*
 * Lays out the row once in its constructor: a white selected background, a title label and the
 * arrow image, placed at fixed positions.
 */
#include "screens/share/MXWeixinCell.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

MXWeixinCell::MXWeixinCell(ui::TableViewCell::Style style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // A white view stands in for the standard selection background, so selecting the row does not
    // change its colour.
    auto* selected = new ui::View(frame());
    selected->setBackgroundColor(Qt::white);
    setSelectedBackgroundView(selected);
    setBackgroundColor(Qt::white);

    // The title spans x from 50 to 215, which leaves 60 points before the arrow at 275.
    m_titleLabel = new ui::Label(QRectF(50, 5, 165, 40));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(UIFontMXFont::MXFontWithSize(15));
    m_titleLabel->setTextAlignment(Qt::AlignLeft);
    m_titleLabel->setTextColor(UIColorColorEx::colorWithHexString(QStringLiteral("#2A2A2A")));

    const QImage arrow = WidgetArtwork::skinned(QStringLiteral("shareView_share_arrow_icon.png"));
    m_accessoryImageView = new ui::ImageView(arrow);
    m_accessoryImageView->setFrame(QRectF(QPointF(275, 18.5), ui::ImageView::pointSize(arrow)));

    contentView()->addSubview(m_accessoryImageView);
    contentView()->addSubview(m_titleLabel);
}
