/*
 * Turns a hit on the container itself into no hit.
 */
#include "screens/mv/PassThroughView.h"

ui::View* PassThroughView::hitTest(const QPointF& point)
{
    ui::View* hit = ui::View::hitTest(point);
    return hit == this ? nullptr : hit;
}
