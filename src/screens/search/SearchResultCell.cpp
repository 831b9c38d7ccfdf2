/*
 * Builds a fixed row, 540 wide and 50 high, from a selection background, an optional hairline and
 * a title label. The constructor does all the layout; the title's text is left to whoever fills
 * the row through titleLabel().
 */
#include "screens/search/SearchResultCell.h"

#include "foundation/MXCommonTools.h"
#include "ui/Label.h"

SearchResultCell::SearchResultCell(const QString& reuseIdentifier, bool withSeparator)
    : ui::TableViewCell(Style::Default, reuseIdentifier)
{
    auto* selected = new ui::View(QRectF(0, 0, 540, 50));
    selected->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eeebe7")));
    setSelectedBackgroundView(selected);
    // Without a separator separateView() stays null, so callers must test it.
    if (withSeparator) {
        m_separateView = new ui::View(QRectF(0, 0, 540, 1));
        m_separateView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#dbd6d1")));
        contentView()->addSubview(m_separateView);
    }
    m_titleLabel = new ui::Label(QRectF(8, 0, 530, 50));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_titleLabel);
    setBackgroundColor(Qt::transparent);
}
