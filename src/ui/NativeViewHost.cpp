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
    m_watched = window;
    if (window)
        window->installEventFilter(this);
}

void NativeViewHost::place()
{
    if (!m_widget)
        return;
    watchWindow();
    Window* window = viewWindow();
    const bool shown = window && isVisible() && effectiveOpacity() > 0.01;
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
