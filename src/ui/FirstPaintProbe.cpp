/*
 * Watches a widget through an event filter until its first paint is done, then runs a function
 * once. The filter is a child of the widget and goes with it. Depending on m_queued, the function
 * is posted to the main loop or called on the spot, still inside the paint's delivery.
 */
#include "ui/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace ui {
namespace {

// Lets the first paint happen inside the filter, then hands over once.
class Filter : public QObject {
public:
    Filter(QWidget* widget, std::function<void()> fn, bool queued)
        : QObject(widget)
        , m_fn(std::move(fn))
        , m_queued(queued)
    {
    }

    void fire()
    {
        // The paint and the fallback timer can both get here; the emptied m_fn turns the later one
        // away.
        if (!m_fn)
            return;
        parent()->removeEventFilter(this);
        auto fn = std::move(m_fn);
        m_fn = nullptr;
        if (m_queued)
            QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
        else
            fn();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_fn)
            return QObject::eventFilter(watched, event);
        // Removed first, or the event sent below would come straight back into this filter.
        // Returning true afterwards keeps the widget from getting the same paint twice.
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        fire();
        return true;
    }

private:
    std::function<void()> m_fn;
    bool m_queued;
};

} // namespace

void FirstPaintProbe::afterFirstPaint(QWidget* widget, std::function<void()> fn, int fallbackMs)
{
    auto* filter = new Filter(widget, std::move(fn), true);
    widget->installEventFilter(filter);
    QPointer<Filter> guard(filter);
    QTimer::singleShot(fallbackMs, widget, [guard] {
        if (guard)
            guard->fire();
    });
}

bool FirstPaintProbe::installIfAsked(QWidget* widget)
{
    if (!widget || !qEnvironmentVariableIsSet("MUBIX_QUIT_ON_FIRST_PAINT"))
        return false;
    auto* filter = new Filter(
        widget,
        [] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            // Queued, because a direct quit does nothing if this paint comes before the main loop
            // runs.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        },
        false);
    widget->installEventFilter(filter);
    return true;
}

} // namespace ui
