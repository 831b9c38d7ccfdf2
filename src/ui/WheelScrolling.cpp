/*
 * Decides whether a drag or wheel step belongs to a scroll view, and carries out the wheel step.
 * Both decisions rest on one test of whether an axis can scroll. No state is kept between calls.
 */
#include "ui/WheelScrolling.h"

#include "ui/ScrollView.h"

#include <QPointer>
#include <cmath>

namespace ui {

bool WheelScrolling::scrollsAlong(const ScrollView* view, Qt::Orientation axis)
{
    if (!view->isScrollEnabled())
        return false;
    const EdgeInsets inset = view->contentInset();
    if (axis == Qt::Horizontal)
        return view->alwaysBounceHorizontal()
            || view->contentSize().width() + inset.left + inset.right > view->width();
    return view->alwaysBounceVertical() || view->contentSize().height() + inset.top + inset.bottom > view->height();
}

bool WheelScrolling::dragSuits(const ScrollView* view, const QPointF& translation)
{
    const bool vertical = std::abs(translation.y()) > std::abs(translation.x());
    const Qt::Orientation along = vertical ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation across = vertical ? Qt::Horizontal : Qt::Vertical;
    // A view that scrolls neither way still follows the drag. A translation of (3, -10) is refused
    // only when the view scrolls horizontally but not vertically.
    return scrollsAlong(view, along) || !scrollsAlong(view, across);
}

bool WheelScrolling::scroll(ScrollView* view, const QPointF& delta)
{
    const QPointF step(scrollsAlong(view, Qt::Horizontal) ? delta.x() : 0,
                       scrollsAlong(view, Qt::Vertical) ? delta.y() : 0);
    // Only a blocked axis gives false; a view already at its content's edge still consumes the
    // wheel.
    if (step.isNull())
        return false;
    // Delegate calls may delete the view, so this is checked before each further use.
    QPointer<ScrollView> alive(view);
    view->stopScrolling();
    // Screens that load pictures or pages when a drag ends hear of the wheel the same way.
    if (auto* d = view->delegate())
        d->scrollViewWillBeginDragging(view);
    if (!alive)
        return true;
    const QPointF min = view->minimumContentOffset();
    const QPointF max = view->maximumContentOffset();
    // With offset 100, a delta of 30 gives 70.
    const QPointF to = view->contentOffset() - step;
    view->setContentOffset(QPointF(qBound(min.x(), to.x(), max.x()), qBound(min.y(), to.y(), max.y())));
    if (!alive)
        return true;
    if (auto* d = view->delegate())
        d->scrollViewDidEndDragging(view, false);
    return true;
}

} // namespace ui
