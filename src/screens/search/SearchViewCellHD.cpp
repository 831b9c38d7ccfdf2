/*
 * Lays out three equal buttons, each with its own label, and passes a tap on any of them to one
 * delegate. The cell sets neither text nor tag; whoever fills the row does that through label()
 * and button().
 */
#include "screens/search/SearchViewCellHD.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/mv/MVArtwork.h"
#include "screens/search/HotCellDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"

SearchViewCellHD::SearchViewCellHD(const QString& reuseIdentifier)
    : ui::TableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    for (int i = 0; i < 3; ++i) {
        // The columns start at 0, 180 and 360, so the three span 540.
        auto* b = new ui::Button(QRectF(i * 180, 0, 180, 50));
        b->setBackgroundColor(Qt::transparent);
        auto* l = new ui::Label(QRectF(10, 0, 170, 50));
        l->setFont(UIFontMXFont::MXFontWithSize(17));
        l->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
        l->setBackgroundColor(Qt::transparent);
        l->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        b->addSubview(l);
        b->setBackgroundImage(MVArtwork::image(QStringLiteral("search_hot_click.png")), ui::Control::Highlighted);
        // The delegate is read at tap time, so it may be set after construction; with none, a tap
        // does nothing.
        b->addTarget(ui::Control::TouchUpInside, [this, b] {
            if (m_hotCellDelegate)
                m_hotCellDelegate->clickControll(b);
        }, this);
        contentView()->addSubview(b);
        m_buttons[i] = b;
        m_labels[i] = l;
    }
}
