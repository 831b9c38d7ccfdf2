/*
 * Turns touches into event bits and runs the stored actions whose mask shares a bit with them.
 * touchesBegan starts tracking on an enabled control; the other touch handlers pass the touch to
 * View unless tracking is on. Changes of enabled, selected and highlighted go through
 * stateChanged. The touch handlers send their actions last, because an action may delete the
 * control.
 */
#include "ui/Control.h"

#include "ui/Touch.h"

namespace ui {

Control::Control(const QRectF& frame)
    : View(frame)
{
}

void Control::addTarget(int events, std::function<void()> action, QObject* context)
{
    if (action)
        m_targets.push_back(Target{events, std::move(action), context, context != nullptr});
}

void Control::removeTargets(QObject* context)
{
    // A null context removes the targets whose context has died, but not those added without one,
    // whose pointer is null as well.
    std::erase_if(m_targets, [context](const Target& t) { return t.hadContext && t.context == context; });
}

void Control::removeAllTargets() { m_targets.clear(); }

void Control::sendActionsForControlEvents(int events)
{
    // A copy: an action may add or remove targets, or delete this control.
    const auto targets = m_targets;
    QPointer<Control> alive(this);
    for (const Target& target : targets) {
        if (!alive)
            return;
        // An earlier action may have deleted the context, which nulls the copied pointer too.
        // hadContext tells that from a target that never had one.
        if (!(target.events & events) || (target.hadContext && !target.context))
            continue;
        target.action();
    }
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Cleared directly, so that stateChanged runs once for both changes.
    if (!enabled)
        m_highlighted = false;
    stateChanged();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateChanged();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateChanged();
}

int Control::state() const
{
    // The bits combine: pressed and selected gives 1 | 4 = 5.
    int s = Normal;
    if (m_highlighted)
        s |= Highlighted;
    if (!m_enabled)
        s |= Disabled;
    if (m_selected)
        s |= Selected;
    return s;
}

void Control::touchesBegan(const Touch& touch)
{
    if (!m_enabled) {
        View::touchesBegan(touch);
        return;
    }
    m_tracking = true;
    m_inside = true;
    setHighlighted(true);
    sendActionsForControlEvents(touch.tapCount > 1 ? TouchDown | TouchDownRepeat : TouchDown);
}

void Control::touchesMoved(const Touch& touch)
{
    if (!m_tracking) {
        View::touchesMoved(touch);
        return;
    }
    const bool inside = pointInside(touch.locationIn(this));
    // Crossing the edge adds a second bit to the same send: leaving gives 8 | 32 = 40, so a target
    // registered for both events runs once.
    int events = inside ? TouchDragInside : TouchDragOutside;
    if (inside != m_inside)
        events |= inside ? TouchDragEnter : TouchDragExit;
    m_inside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touch& touch)
{
    if (!m_tracking) {
        View::touchesEnded(touch);
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(pointInside(touch.locationIn(this)) ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch)
{
    if (!m_tracking) {
        View::touchesCancelled(touch);
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

} // namespace ui
