/*
 * Lays out one play-list tile from fixed positions. It sets no texts, cover, badge picture or tap
 * handlers; the owner does that through the getters.
 */
#include "screens/local/CollectionTableViewCellItem.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

CollectionTableViewCellItem::CollectionTableViewCellItem(const QRectF& frame)
    : ui::View(frame)
{
    // A tile 176 high puts the frame at (24, 22), one 178 high at (38, 24).
    const QRectF r = frame.height() < 177 ? QRectF(24, 22, 152, 154) : QRectF(38, 24, 152, 154);
    m_frameImage = new ui::ImageView(r);
    m_frameImage->setImage(WidgetArtwork::named(QStringLiteral("playListViewRadio-normal.png")));
    addSubview(m_frameImage);

    // Smaller than the 152 x 154 frame, so 2 pt show at the right and 4 pt below.
    m_cover = new ui::Button(QRectF(r.x(), r.y(), 150, 150));
    m_cover->setBackgroundColor(QColor(0xd8, 0xd3, 0xcb));
    auto* band = new ui::View(QRectF(0, 105, 150, 45));
    band->setBackgroundColor(QColor(0, 0, 0, 153));
    // Touches are off here and on both labels so that taps reach the cover button.
    band->setUserInteractionEnabled(false);
    m_cover->addSubview(band);
    m_name = new ui::Label(QRectF(10, 108, 140, 22.5));
    m_name->setTextColor(Qt::white);
    m_name->setFont(UIFontMXFont::MXFontWithSize(18));
    m_name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->setUserInteractionEnabled(false);
    m_cover->addSubview(m_name);
    m_count = new ui::Label(QRectF(10, 127.5, 140, 20));
    m_count->setTextColor(QColor(0xcb, 0xcb, 0xcb));
    m_count->setFont(UIFontMXFont::MXFontWithSize(13));
    m_count->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_count->setUserInteractionEnabled(false);
    m_cover->addSubview(m_count);
    addSubview(m_cover);

    // Offset by half its size, which centres the badge on the frame's corner; added last, it lies
    // above the cover.
    m_delete = new ui::Button(QRectF(r.x() - 13, r.y() - 14, 26, 28));
    addSubview(m_delete);
}
