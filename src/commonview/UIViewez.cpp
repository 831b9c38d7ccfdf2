/*
 * Moves, centres or fades a view, at once or animated. The three timed setters ignore a null view
 * and leave the choice to applyOrAnimate(); setFrameAlignPoint() works out its frame and sets it
 * directly.
 */
#include "commonview/UIViewez.h"

#include "ui/Animation.h"

#include <functional>

namespace {

void applyOrAnimate(float seconds, const std::function<void()>& change)
{
    // 0.01f widens to slightly less than 0.01, so a time of exactly 0.01f is applied at once.
    const double duration = double(seconds);
    if (duration < 0.01)
        ui::Animation::performWithoutAnimation(change);
    else
        ui::Animation::animate(duration, change);
}

} // namespace

void UIViewez::setFrameAlignPoint(ui::View* view, const QRectF& frame, const QPointF& alignPoint)
{
    if (!view)
        return;
    const qreal w = frame.width();
    const qreal h = frame.height();
    // A frame of (100, 50, 40, 20) with the anchor (0.5, 0.5) becomes (80, 40, 40, 20), centred on
    // the point 100, 50.
    ui::Animation::performWithoutAnimation(
        [&] { view->setFrame(QRectF(frame.x() - w * alignPoint.x(), frame.y() - h * alignPoint.y(), w, h)); });
}

void UIViewez::setFrameAndAnimationTime(ui::View* view, const QRectF& frame, float seconds)
{
    if (view)
        applyOrAnimate(seconds, [view, frame] { view->setFrame(frame); });
}

void UIViewez::setCenterPointAndAnimationTime(ui::View* view, const QPointF& center, float seconds)
{
    if (view)
        applyOrAnimate(seconds, [view, center] { view->setCenter(center); });
}

void UIViewez::setAlphaAndAnimation(ui::View* view, float alpha, float seconds)
{
    if (view)
        applyOrAnimate(seconds, [view, alpha] { view->setAlpha(alpha); });
}
