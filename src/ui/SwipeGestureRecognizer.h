#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A quick stroke of at least 50 points in one of the allowed directions, within 0.5 s, that
// strays less than half its length sideways.
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };

    using GestureRecognizer::GestureRecognizer;

    int direction() const { return m_direction; }
    void setDirection(int directions) { m_direction = directions; }

    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;

private:
    void judge(const Touch& touch, bool lifted);

    int m_direction = Right;
};

} // namespace ui
