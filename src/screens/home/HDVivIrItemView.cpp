/*
 * Builds a picture tile in one of two shapes; build() does the work for both factory functions. It
 * stacks the picture button, a half-transparent caption backing and the caption label in one
 * container, which is then added to the tile. The button goes in first because the other layers
 * are placed relative to it.
 */
#include "screens/home/HDVivIrItemView.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/home/HomeArtwork.h"
#include "ui/Button.h"
#include "ui/Label.h"

HDVivIrItemView::HDVivIrItemView(const QRectF& frame)
    : ui::View(frame)
{
}

HDVivIrItemView* HDVivIrItemView::initBigItemWithFrame(const QRectF& frame)
{
    auto* tile = new HDVivIrItemView(frame);
    tile->build(true);
    return tile;
}

HDVivIrItemView* HDVivIrItemView::initSmallItemWithFrame(const QRectF& frame)
{
    auto* tile = new HDVivIrItemView(frame);
    tile->build(false);
    return tile;
}

void HDVivIrItemView::build(bool big)
{
    const qreal w = big ? 150 : 100;
    auto* container = new ui::View(QRectF(0, 0, w, 150));
    m_itemBtn = new ui::Button(QRectF(0, 0, w, big ? 150 : 100));
    m_itemBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("normal_normal.png")));
    container->addSubview(m_itemBtn);
    if (big) {
        // The dark backing is part of the button, so it darkens the bottom of the picture.
        auto* backing = new ui::View(QRectF(0, 105, 150, 45));
        backing->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#000000")));
        backing->setAlpha(0.6);
        backing->setUserInteractionEnabled(false);
        m_itemBtn->addSubview(backing);
    } else {
        // Stays null on a big tile, and HomeGridSection tells the two sizes apart by that. The
        // picture ends at 100 and the strip starts at 105, so 5 points stay open between them.
        m_backgroundView = new ui::View(QRectF(0, 105, 100, 45));
        m_backgroundView->setAlpha(0.6);
        container->insertSubviewBelow(m_backgroundView, m_itemBtn);
    }
    m_titleLabel = new ui::Label(QRectF(5, 105, big ? 143 : 95, 45));
    m_titleLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#ffffff")));
    m_titleLabel->setFont(UIFontMXFont::boldMXFontWithSize(18));
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    // Without this the label would take the taps on a big tile's caption instead of the button
    // under it.
    m_titleLabel->setUserInteractionEnabled(false);
    container->insertSubviewAbove(m_titleLabel, m_itemBtn);
    addSubview(container);
}
