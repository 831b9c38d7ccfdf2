/*
 * Builds the whole tile once, in the constructor: coverRect picks the cover's place from the
 * tile's height, and the other pieces are placed from that rectangle or inside the cover button.
 * The two texts set here stay until a caller replaces them through the label accessors.
 */
#include "screens/collect/NetCollectionTableViewCellItem.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/collect/CollectArtwork.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
ui::Label* bandLabel(const QRectF& frame, const char* colour, int size, const QString& text)
{
    auto* label = new ui::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(MXCommonTools::colorWithHexString(QString::fromLatin1(colour)));
    label->setFont(UIFontMXFont::MXFontWithSize(size));
    label->setTextAlignment(Qt::AlignLeft);
    label->setText(text);
    return label;
}
} // namespace

NetCollectionTableViewCellItem::NetCollectionTableViewCellItem(const QRectF& frame)
    : ui::View(frame)
{
    const QRectF cover = coverRect();
    m_bottom = new ui::ImageView(cover);
    m_bottom->setImage(CollectArtwork::named(QStringLiteral("collectionLoadingscapeNomalImage.png")));
    addSubview(m_bottom);
    m_cover = new ui::Button(cover);
    m_cover->setBackgroundColor(Qt::transparent);
    auto* band = new ui::View(QRectF(0, 104, 150, 46));
    band->setBackgroundColor(Qt::black);
    band->setAlpha(0.6);
    // The band and both labels lie over the cover button, so they take no touches; otherwise a tap
    // on them could miss the button.
    band->setUserInteractionEnabled(false);
    m_cover->addSubview(band);
    m_name = bandLabel(QRectF(10, 107, 140, 22.5), "#ffffff", 18, QStringLiteral("华语歌手"));
    m_count = bandLabel(QRectF(10, 126.5, 140, 20), "#cbcbcb", 13, QStringLiteral("20首"));
    m_name->setUserInteractionEnabled(false);
    m_count->setUserInteractionEnabled(false);
    m_cover->addSubview(m_name);
    m_cover->addSubview(m_count);
    addSubview(m_cover);
    // Taking half the button's size off the corner centres it there: a cover at (24, 22) gives
    // (11, 8).
    m_delete = new ui::Button(QRectF(cover.x() - 13, cover.y() - 14, 26, 28));
    m_delete->setBackgroundColor(Qt::transparent);
    addSubview(m_delete);
}

QRectF NetCollectionTableViewCellItem::coverRect() const
{
    // A tile 176 high puts the cover at (24, 22), one 177 high at (38, 24).
    return height() < 177 ? QRectF(24, 22, 150, 150) : QRectF(38, 24, 150, 150);
}
