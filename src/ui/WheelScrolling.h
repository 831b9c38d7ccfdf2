#pragma once

#include <QPointF>
#include <Qt>

namespace ui {

class ScrollView;

// The desktop's ways of dragging a scroll view: the mouse wheel and the touchpad move its content
// as a short drag that stays within the content, and a drag along an axis the view cannot scroll
// is left to the scroll views around it (a vertical drag on a horizontal strip moves the page).
class WheelScrolling {
public:
    WheelScrolling() = delete;

    static bool scrollsAlong(const ScrollView* view, Qt::Orientation axis);
    // Whether a drag that has moved by translation is the view's to follow.
    static bool dragSuits(const ScrollView* view, const QPointF& translation);
    // Moves the content by delta points (positive: towards the content's start); false when the
    // view cannot scroll along the delta's axes, so the wheel goes on to a scroll view around it.
    static bool scroll(ScrollView* view, const QPointF& delta);
};

} // namespace ui
