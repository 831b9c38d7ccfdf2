/*
 * Paints the bar's ground from WidgetArtwork's image; the height has no cap, so the image
 * stretches whole downwards.
 */
#include "commonview/Toolbar.h"

#include "commonview/StretchableImageView.h"
#include "commonview/WidgetArtwork.h"

void Toolbar::draw(QPainter* painter, const QRectF& rect)
{
    StretchableImageView::drawStretched(painter, WidgetArtwork::named(QStringLiteral("toolbar_bg_icon.png")),
                                        QRectF(0, 0, rect.width(), rect.height()), 9, 0);
}
