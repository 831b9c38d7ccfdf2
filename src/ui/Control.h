#pragma once

#include "ui/View.h"

#include <QPointer>
#include <functional>
#include <vector>

namespace ui {

// A view that turns touches into target-action events and has the states normal, highlighted
// (pressed), disabled and selected. A disabled control passes touches on to its superview.
class Control : public View {
    Q_OBJECT
public:
    enum Event {
        TouchDown = 1 << 0,
        TouchDownRepeat = 1 << 1,
        TouchDragInside = 1 << 2,
        TouchDragOutside = 1 << 3,
        TouchDragEnter = 1 << 4,
        TouchDragExit = 1 << 5,
        TouchUpInside = 1 << 6,
        TouchUpOutside = 1 << 7,
        TouchCancel = 1 << 8,
        ValueChanged = 1 << 12,
        EditingDidBegin = 1 << 16,
        EditingChanged = 1 << 17,
        EditingDidEnd = 1 << 18,
        EditingDidEndOnExit = 1 << 19,
        AllEvents = 0x0FFFFFFF,
    };
    enum State { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };

    explicit Control(const QRectF& frame = QRectF());

    // The action runs for any of the events; with a context it stops when the context is gone.
    void addTarget(int events, std::function<void()> action, QObject* context = nullptr);
    void removeTargets(QObject* context);
    void removeAllTargets();
    void sendActionsForControlEvents(int events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    int state() const;
    bool isTracking() const { return m_tracking; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // Called whenever enabled, selected or highlighted changes.
    virtual void stateChanged() { update(); }

private:
    struct Target {
        int events;
        std::function<void()> action;
        QPointer<QObject> context;
        bool hadContext;
    };

    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_inside = false;
};

} // namespace ui
