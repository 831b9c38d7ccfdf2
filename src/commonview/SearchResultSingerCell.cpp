/*
 * Builds the row's views once, at fixed places, and leaves pictures and texts to the caller, who
 * fills them through the getters.
 */
#include "commonview/SearchResultSingerCell.h"

#include "commonview/SongRowArtwork.h"
#include "foundation/MXCommonTools.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

QString g_singerSearchIndexName;

namespace {

ui::Label* singerLabel(const QRectF& frame, qreal size, const QString& color)
{
    auto* label = new ui::Label(frame);
    label->setTextAlignment(Qt::AlignLeft);
    label->setFont(ui::Font::named(QStringLiteral("STHeitiSC-Light"), size));
    label->setTextColor(MXCommonTools::colorWithHexString(color));
    // The name's frame covers y 20 to 65 and the count's 45 to 90, so they overlap by 20 points;
    // an opaque background would let the count hide part of the name.
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

SearchResultSingerCell::SearchResultSingerCell(ui::TableViewCell::Style style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    auto* selected = new ui::View(QRectF(QPointF(0, 0), size()));
    selected->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eeebe7")));
    setSelectedBackgroundView(selected);

    m_singerView = new ui::ImageView(QRectF(35, 15, 75, 75));
    m_singerView->setTag(kSingerViewTag);
    m_titleLabel = singerLabel(QRectF(130, 20, 200, 45), 22, QStringLiteral("#333333"));
    m_countLabel = singerLabel(QRectF(130, 45, 200, 45), 17, QStringLiteral("#999999"));
    m_moreView = new ui::ImageView(SongRowArtwork::named(QStringLiteral("search_arrow.png")));
    // Placed from the width the cell has at construction: 320 gives x 280 and leaves 21 points
    // free at the right.
    m_moreView->setFrame(width() - 40, 0, 19, 19);
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (ui::View* view : {static_cast<ui::View*>(m_singerView), static_cast<ui::View*>(m_titleLabel),
                           static_cast<ui::View*>(m_countLabel), static_cast<ui::View*>(m_moreView)})
        contentView()->addSubview(view);
}
