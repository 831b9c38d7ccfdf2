#pragma once

#include <QPointF>
#include <QPointer>

namespace ui {

class View;

// One finger (here: the mouse) on the screen, as the views and recognizers see it.
struct Touch {
    enum class Phase { Began, Moved, Ended, Cancelled };

    Phase phase = Phase::Began;
    QPointF scenePos;         // where the finger is now, in window coordinates
    QPointF previousScenePos; // where it was at the last event
    QPointF startScenePos;    // where it came down
    qint64 timestampMs = 0;   // platform clock, monotonic
    qint64 startTimestampMs = 0;
    int tapCount = 1;
    QPointer<View> view; // the view the touch came down in

    // The touch's location in a view's coordinates (window coordinates for nullptr).
    QPointF locationIn(const View* view) const;
    QPointF previousLocationIn(const View* view) const;
};

} // namespace ui
