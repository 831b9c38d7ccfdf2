/*
 * Builds ranking rows on top of the common song cell. The private constructor only picks the plain
 * base form; rang_initWithStyle then hides the sequence label, adds a picture and a count label to
 * the content view and fits the title between them.
 */
#include "screens/local/HDLocalEditListSimpleViewCell.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"

namespace {
// Neither the row buttons nor the check box: the row is only shown.
constexpr int kPlainRow = -1;
} // namespace

HDLocalEditListSimpleViewCell::HDLocalEditListSimpleViewCell(ui::TableViewCell::Style style,
                                                             const QString& reuseIdentifier)
    : HDSimpleTableViewCell(style, reuseIdentifier, kPlainRow)
{
}

HDLocalEditListSimpleViewCell* HDLocalEditListSimpleViewCell::rang_initWithStyle(ui::TableViewCell::Style style,
                                                                                  const QString& reuseIdentifier)
{
    auto* cell = new HDLocalEditListSimpleViewCell(style, reuseIdentifier);
    const qreal W = cell->width();
    // The picture takes the number's place.
    cell->sequenceLabel()->setHidden(true);
    cell->m_rankImageView = new ui::ImageView(QRectF(15, 10, 30, 30));
    cell->m_rankImageView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->m_rankImageView);
    // The title ends exactly where the count begins: with W = 600 it runs from 60 to 470, and the
    // count from 470 to 580, which leaves 20 points at the right edge.
    cell->titleLabel()->setFrame(60, 0, W - 80 - kCountWidth, 50);
    cell->titleLabel()->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    cell->m_countLabel = new ui::Label(QRectF(W - 20 - kCountWidth, 0, kCountWidth, 50));
    cell->m_countLabel->setFont(UIFontMXFont::MXFontWithSize(13));
    cell->m_countLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#999999")));
    cell->m_countLabel->setBackgroundColor(Qt::transparent);
    cell->m_countLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The flexible left margin keeps those 20 points at the right when the row's width changes.
    cell->m_countLabel->setAutoresizingMask(FlexibleLeftMargin);
    cell->contentView()->addSubview(cell->m_countLabel);
    return cell;
}
