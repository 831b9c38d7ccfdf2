#pragma once

#include "ui/Touch.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace ui {

class View;

// Turns the touches of its view (and the view's subviews) into a gesture. Discrete gestures go
// Possible -> Ended (recognized) or Failed; continuous ones Possible -> Began -> Changed* ->
// Ended or Cancelled. The actions run on Began, Changed, Ended and Cancelled. Once one recognizer
// of a touch starts, the others of that touch fail, and the touched view gets touchesCancelled
// when cancelsTouchesInView is set.
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

    explicit GestureRecognizer(QObject* parent = nullptr);

    void addTarget(std::function<void(GestureRecognizer*)> action);
    void addTarget(std::function<void()> action);

    State state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Asked for every new touch; a touch it refuses never reaches this recognizer.
    void setShouldReceiveTouch(std::function<bool(const Touch&)> filter) { m_filter = std::move(filter); }
    bool shouldReceiveTouch(const Touch& touch) const { return !m_filter || m_filter(touch); }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    // Where the touch is now, in a view's coordinates (the window's for nullptr).
    QPointF locationInView(const View* view) const { return m_touch.locationIn(view); }

    // The touch events, as the scene hands them over.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // Back to Possible after a gesture, ready for the next touch.
    virtual void reset();
    // Whether it should stay Possible across touches (a double tap waiting for its second tap).
    virtual bool waitsForNextTouch() const { return false; }

protected:
    // How far, in points, a touch may move and still count as standing: a tap, not yet a pan.
    static constexpr qreal kSlop = 10.0;

    void setState(State state);
    const Touch& touch() const { return m_touch; }

private:
    friend class View;
    friend class Scene;
    void attach(View* view) { m_view = view; }

    State m_state = State::Possible;
    View* m_view = nullptr;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    Touch m_touch;
    std::vector<std::function<void(GestureRecognizer*)>> m_actions;
    std::function<bool(const Touch&)> m_filter;
};

} // namespace ui
