/*
 * Builds a page title from two nested labels; only the inner one has the text, font and colour, so
 * setting text on the returned holder leaves the title as it was.
 */
#include "commonview/LLTNavTitleLabel.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"

ui::Label* LLTNavTitleLabel::labelWithTitle(const QString& title)
{
    auto* holder = new ui::Label(QRectF(0, 7, 175, 30));
    holder->setBackgroundColor(Qt::transparent);
    auto* inner = new ui::Label(QRectF(0, 0, 175, 30));
    inner->setBackgroundColor(Qt::transparent);
    inner->setFont(UIFontMXFont::MXFontWithSize(18));
    inner->setText(title);
    inner->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#222222")));
    inner->setTextAlignment(Qt::AlignHCenter);
    holder->addSubview(inner);
    return holder;
}
