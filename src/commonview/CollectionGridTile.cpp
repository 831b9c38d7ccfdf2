/*
 * Builds the tile once, in the constructor, from back to front: the underlay, the cover button
 * with the band and both labels inside it, then the delete button. The underlay, cover and delete
 * button are placed from coverRect() as it stands then, so a later change of the tile's height
 * does not move them. The constructor sets no texts and no touch handlers; the accessors hand out
 * the views for that.
 */
#include "commonview/CollectionGridTile.h"

#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

constexpr qreal kCover = 150;

ui::Label* bandLabel(const QRectF& frame, const QColor& colour, int size)
{
    auto* label = new ui::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    label->setFont(UIFontMXFont::MXFontWithSize(size));
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

CollectionGridTile::CollectionGridTile(const QRectF& frame, const Look& look)
    : ui::View(frame)
{
    const QRectF cover = coverRect();
    m_underlay = new ui::ImageView(QRectF(cover.topLeft(), look.underlaySize));
    m_underlay->setImage(look.underlay);
    addSubview(m_underlay);

    m_cover = new ui::Button(cover);
    m_cover->setBackgroundColor(look.coverColor);
    // Band and labels use the cover's coordinates: with bandTop 105 the band is 45 high and the
    // name starts at y 108.
    auto* band = new ui::View(QRectF(0, look.bandTop, kCover, kCover - look.bandTop));
    band->setBackgroundColor(QColor(0, 0, 0, 153));
    band->setUserInteractionEnabled(false);
    m_cover->addSubview(band);
    m_name = bandLabel(QRectF(10, look.bandTop + 3, 140, 22.5), Qt::white, 18);
    m_count = bandLabel(QRectF(10, look.bandTop + 22.5, 140, 20), QColor(0xcb, 0xcb, 0xcb), 13);
    m_cover->addSubview(m_name);
    m_cover->addSubview(m_count);
    addSubview(m_cover);

    // Added last so that it lies over the cover.
    m_delete = new ui::Button(QRectF(cover.x() - 13, cover.y() - 14, 26, 28));
    m_delete->setBackgroundColor(Qt::transparent);
    addSubview(m_delete);
}

QRectF CollectionGridTile::coverRect() const
{
    // A tile 176 high puts its cover at (24, 22), one 177 high at (38, 24).
    return height() < 177 ? QRectF(24, 22, kCover, kCover) : QRectF(38, 24, kCover, kCover);
}
