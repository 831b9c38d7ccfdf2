/*
 * Builds singer tiles in two layouts, a small text tile and a picture tile, the latter placed at
 * either of two offsets. The static makers construct the item and run the matching build method,
 * so a tile is complete when the caller gets it. Texts set here are placeholders that the screens
 * replace through the accessors. Each layout leaves one accessor null: the small tile has no
 * background image view, the picture tile no introduce label.
 */
#include "screens/singer/SingerListTableViewCellItem.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/home/HomeArtwork.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

ui::Label* label(const QRectF& frame, const char* colour, qreal size, Qt::Alignment alignment, const QString& text)
{
    auto* l = new ui::Label(frame);
    l->setTextColor(MXCommonTools::colorWithHexString(QString::fromLatin1(colour)));
    l->setFont(UIFontMXFont::MXFontWithSize(size));
    l->setTextAlignment(alignment);
    l->setText(text);
    // Labels lie on top of the button, so they must not take touches or a tap on the text would
    // miss it.
    l->setUserInteractionEnabled(false);
    return l;
}

} // namespace

SingerListTableViewCellItem::SingerListTableViewCellItem(const QRectF& frame)
    : ui::View(frame)
{
}

SingerListTableViewCellItem* SingerListTableViewCellItem::initTableViewCellItem(const QRectF& frame)
{
    auto* item = new SingerListTableViewCellItem(frame);
    item->buildSmall();
    return item;
}

SingerListTableViewCellItem* SingerListTableViewCellItem::initHotTableViewCellItem(const QRectF& frame)
{
    auto* item = new SingerListTableViewCellItem(frame);
    item->buildPicture(QPointF(25, 30));
    return item;
}

SingerListTableViewCellItem* SingerListTableViewCellItem::initAlbumTableViewCellItem(const QRectF& frame)
{
    auto* item = new SingerListTableViewCellItem(frame);
    item->buildPicture(QPointF(35, 25));
    return item;
}

void SingerListTableViewCellItem::buildSmall()
{
    // The button starts at 25 and reaches the tile's right edge: 25 + 145 = 170 and 25 + 155 =
    // 180. The title gets 100 or 110 of that, leaving 45 for the count.
    const qreal b = width() < 180 ? 145 : 155;
    m_itemBtnOne = new MXButton(QRectF(25, 15, b, 45));
    m_itemBtnOne->setImageEdgeInsets(ui::EdgeInsets{-10, 0, 10, 0});
    m_itemBtnOne->setBackgroundImage(HomeArtwork::image(QStringLiteral("search_hot_click.png")),
                                     ui::Control::Highlighted);
    m_titleLabel =
        label(QRectF(0, 5, b - 45, 20), "#333333", 15, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("华语歌手"));
    m_introduceLabel =
        label(QRectF(120, 5, 45, 18), "#666666", 13, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("20首"));
    m_itemBtnOne->addSubview(m_titleLabel);
    m_itemBtnOne->addSubview(m_introduceLabel);
    addSubview(m_itemBtnOne);
}

void SingerListTableViewCellItem::buildPicture(const QPointF& at)
{
    const QRectF frame(at, QSizeF(150, 150));
    // Added before the button and with the same frame, so it shows through until the button has a
    // picture of its own.
    m_itemBottomBgImageView = new ui::ImageView(frame);
    m_itemBottomBgImageView->setImage(HomeArtwork::image(QStringLiteral("singer_big_normal.png")));
    addSubview(m_itemBottomBgImageView);
    m_itemBtnOne = new MXButton(frame);
    auto* strip = new ui::View(QRectF(0, 105, 150, 45));
    strip->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#000000")));
    strip->setAlpha(0.6);
    strip->setUserInteractionEnabled(false);
    m_itemBtnOne->addSubview(strip);
    m_titleLabel = label(QRectF(0, 105, 150, 45), "#ffffff", 17, Qt::AlignCenter, QStringLiteral("华语歌手"));
    // The title is a sibling of the strip, not its child, so the strip's 0.6 alpha does not fade
    // the text. Being added later, it is drawn above the strip.
    m_itemBtnOne->addSubview(m_titleLabel);
    addSubview(m_itemBtnOne);
}
