#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A tap: the finger comes down and up again without moving more than 10 points, as many times as
// numberOfTapsRequired asks, each next tap within 0.35 s of the last.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = qMax(1, taps); }

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;
    bool waitsForNextTouch() const override;

private:
    int m_tapsRequired = 1;
    int m_taps = 0;
    qint64 m_lastUpMs = 0;
    QPointF m_firstDown;
};

} // namespace ui
