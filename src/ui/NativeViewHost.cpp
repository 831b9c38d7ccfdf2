#include "ui/NativeViewHost.h"

#include "ui/Window.h"

#include <QEvent>
#include <QWidget>

namespace ui {

NativeViewHost::NativeViewHost(const QRectF& frame)
    : View(frame)
{
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges, true);
}

NativeViewHost::~NativeViewHost()
{
    disconnect(m_overlayWatch);
    if (m_widget)
        m_widget->hide();
}

QWidget* NativeViewHost::nativeParent()
{
    Window* window = Window::keyWindow();
    return window ? window->viewport() : nullptr;
}

void NativeViewHost::setWidget(QWidget* widget)
{
    if (m_widget && m_widget != widget)
        m_widget->hide();
    m_widget = widget;
    place();
}

QWidget* NativeViewHost::widget() const { return m_widget; }

QRect NativeViewHost::widgetGeometry() const
{
    return m_widget && m_widget->isVisible() ? m_widget->geometry() : QRect();
}

void NativeViewHost::layoutSubviews() { place(); }

QVariant NativeViewHost::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemScenePositionHasChanged:
    case ItemVisibleHasChanged:
    case ItemSceneHasChanged:
    case ItemParentHasChanged:
    case ItemTransformHasChanged:
    case ItemOpacityHasChanged: place(); break;
    default: break;
    }
    return View::itemChange(change, value);
}

bool NativeViewHost::eventFilter(QObject* watched, QEvent* event)
{
    // The window scales the scene in its own resize handler, after this filter: place the widget
    // once that is done.
    if (watched == m_watched && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
    return View::eventFilter(watched, event);
}

void NativeViewHost::watchWindow()
{
    Window* window = viewWindow();
    if (window == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    disconnect(m_overlayWatch);
    m_watched = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // An alert comes and goes in the overlay; the change is complete once the call returns.
    m_overlayWatch = connect(window->overlayView(), &QGraphicsObject::childrenChanged, this, [this] { place(); },
                             Qt::QueuedConnection);
}

// The widget would lie over an alert's box while the alert's backdrop holds every touch of the
// scene, the page's own close among them: nothing could be answered or closed. The page gives
// way until the overlay is empty again.
bool NativeViewHost::overlayTakesTouches(const Window* window)
{
    for (const View* v : window->overlayView()->subviews()) {
        if (!v->isHidden() && v->isUserInteractionEnabled() && v->alpha() >= 0.01)
            return true;
    }
    return false;
}

void NativeViewHost::place()
{
    if (!m_widget)
        return;
    watchWindow();
    Window* window = viewWindow();
    const bool shown = window && isVisible() && effectiveOpacity() > 0.01 && !overlayTakesTouches(window);
    if (!shown) {
        m_widget->hide();
        return;
    }
    if (m_widget->parentWidget() != window->viewport())
        m_widget->setParent(window->viewport());
    const QRectF inScene = mapRectToScene(QRectF(QPointF(), size()));
    m_widget->setGeometry(window->mapFromScene(inScene).boundingRect());
    m_widget->show();
    m_widget->raise();
}

} // namespace ui
