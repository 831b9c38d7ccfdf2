#pragma once

#include "ui/GestureRecognizer.h"

#include <QList>

namespace ui {

// A drag: begins once the finger has moved 10 points, reports every move, ends when it lifts.
class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    // How far the finger moved since the gesture began, in a view's coordinates.
    QPointF translationInView(const View* view) const;
    void setTranslation(const QPointF& translation, const View* view);
    // Points per second, from the moves of the last 100 ms of the platform clock.
    QPointF velocityInView(const View* view) const;
    // Asked once the finger has moved far enough, with the move so far in window points; a drag
    // it refuses fails, and the touch goes on to the recognizers of the views around.
    void setShouldBegin(std::function<bool(const QPointF& translation)> test) { m_shouldBegin = std::move(test); }

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;

private:
    struct Sample {
        QPointF pos;
        qint64 ms;
    };
    QPointF toView(const QPointF& scenePoint, const View* view) const;

    QPointF m_origin;
    QList<Sample> m_samples;
    std::function<bool(const QPointF&)> m_shouldBegin;
};

} // namespace ui
