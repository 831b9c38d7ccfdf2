/*
 * Builds one video tile: a thumbnail frame, two lines of text beneath it and a clear button over
 * the thumbnail. The constructor places all four from the single left edge that thumbnailX()
 * gives.
 */
#include "screens/mv/MVListTableViewCellItem.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/mv/MVArtwork.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

ui::Label* line(ui::View* parent, const QRectF& frame, const char* hex, qreal size, const QString& text)
{
    auto* l = new ui::Label(frame);
    l->setBackgroundColor(Qt::transparent);
    l->setTextColor(MXCommonTools::colorWithHexString(QLatin1String(hex)));
    l->setFont(UIFontMXFont::MXFontWithSize(size));
    l->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setText(text);
    parent->addSubview(l);
    return l;
}

} // namespace

// From a width of 181 up the layout makes no difference; a narrower tile, say 180, starts at 60 in
// the search layout and at 24 otherwise.
qreal MVListTableViewCellItem::thumbnailX(qreal width, Layout layout)
{
    if (width >= 181)
        return 30;
    return layout == Layout::Search ? 60 : 24;
}

MVListTableViewCellItem::MVListTableViewCellItem(const QRectF& frame, Layout layout)
    : ui::View(frame)
{
    const qreal x0 = thumbnailX(frame.width(), layout);
    // The frame starts 2 points left of the content and is 157 wide, so it also ends 2 points
    // beyond the 153-point labels.
    m_itemBottomBgImageView = new ui::ImageView(QRectF(x0 - 2, 19, 157, 90));
    m_itemBottomBgImageView->setImage(MVArtwork::image(QStringLiteral("mv_normal.png")));
    addSubview(m_itemBottomBgImageView);
    m_titleLabel = line(this, QRectF(x0, 116, 153, 20), "#333333", 18, QStringLiteral("华语歌手"));
    m_introduceLabel = line(this, QRectF(x0, 141, 153, 20), "#999999", 13, QStringLiteral("20首"));
    m_itemBtnOne = new ui::Button(QRectF(QPointF(x0, 20), thumbnailSize()));
    m_itemBtnOne->setBackgroundColor(Qt::transparent);
    addSubview(m_itemBtnOne);
}
