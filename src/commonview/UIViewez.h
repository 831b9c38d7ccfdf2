#pragma once

#include "ui/View.h"

#include <QPointF>
#include <QRectF>

// Placement and animation helpers for any view. Times are single-precision seconds; a time
// below 0.01 (compared in double precision) applies the value at once, anything longer animates
// it with the plain ease-in-out curve, no delay and no completion.
class UIViewez {
public:
    // Sets the frame so that the view's anchor (fractions of its width and height, used as
    // given, even outside 0 to 1) falls on the rectangle's origin; never animated.
    static void setFrameAlignPoint(ui::View* view, const QRectF& frame, const QPointF& alignPoint);
    static void setFrameAndAnimationTime(ui::View* view, const QRectF& frame, float seconds);
    static void setCenterPointAndAnimationTime(ui::View* view, const QPointF& center, float seconds);
    static void setAlphaAndAnimation(ui::View* view, float alpha, float seconds);
};

// A view that adds nothing to the base view. It lives in this header because its name differs
// from the helpers' only in case, which some file systems cannot tell apart.
class UIViewEz : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;
};
