/*
 * Fills the page with a plain background and one centred line across its top, showing the title
 * read as the view loads.
 */
#include "screens/shell/EmptyTabPage.h"

#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Label.h"

void EmptyTabPage::viewDidLoad()
{
    ui::View* page = view();
    page->setBackgroundColor(UIColorColorEx::colorWithHexString(QStringLiteral("#f4f1ec")));
    auto* label = new ui::Label(QRectF(0, 0, page->width(), 56));
    // Keeps the label as wide as the page when that is resized.
    label->setAutoresizingMask(ui::View::FlexibleWidth);
    label->setText(title());
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(UIFontMXFont::boldMXFontWithSize(22));
    label->setTextColor(UIColorColorEx::colorWithHexString(QStringLiteral("#333333")));
    label->setTag(1);
    page->addSubview(label);
}
