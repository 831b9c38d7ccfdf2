#include "ui/Window.h"

#include "ui/Scene.h"
#include "ui/View.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

namespace ui {

namespace {
QPointer<Window> g_keyWindow;
constexpr qreal kOverlayLevel = 1000;

// The overlay covers the window but lets touches through where it holds nothing.
class PassThroughView : public View {
public:
    using View::View;
    View* hitTest(const QPointF& point) override
    {
        View* hit = View::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};
} // namespace

Window::Window(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new Scene(this))
{
    m_scene->setParent(this);
    setScene(m_scene);
    setWindowTitle(QStringLiteral("mubixHD"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setBackgroundBrush(Qt::black);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

    m_root = new View(QRectF(0, 0, kLongSide, kShortSide));
    m_root->setBackgroundColor(Qt::white);
    m_scene->addRootView(m_root);
    m_overlay = new PassThroughView(QRectF(0, 0, kLongSide, kShortSide));
    m_scene->addRootView(m_overlay, kOverlayLevel);
    m_scene->setSceneRect(0, 0, kLongSide, kShortSide);
    resize(int(kLongSide), int(kShortSide));
    // Typed text (and the input method) reaches the scene only while a view edits text.
    connect(m_scene, &Scene::firstResponderChanged, this, [this](View* responder) {
        setAttribute(Qt::WA_InputMethodEnabled, responder != nullptr);
        if (QInputMethod* method = QGuiApplication::inputMethod())
            method->update(Qt::ImEnabled);
    });
    if (!g_keyWindow)
        g_keyWindow = this;
    m_nextFrame.setSingleShot(true);
    m_nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_nextFrame, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
}

Window::~Window()
{
    // The scene takes its views down while the window is still whole.
    setScene(nullptr);
    delete m_scene;
}

QSizeF Window::logicalSize() const
{
    return m_portrait ? QSizeF(kShortSide, kLongSide) : QSizeF(kLongSide, kShortSide);
}

qreal Window::scaleFactor() const
{
    const QSizeF logical = logicalSize();
    const QSize area = viewport()->size();
    if (area.isEmpty())
        return 1.0;
    return qMin(area.width() / logical.width(), area.height() / logical.height());
}

void Window::followShape()
{
    const QSize shape = size();
    const bool portrait = shape.height() > shape.width();
    if (portrait != m_portrait && m_shouldAutorotate && !m_shouldAutorotate())
        return;
    applyOrientation(portrait);
}

void Window::attemptRotationToDeviceOrientation()
{
    Window* window = keyWindow();
    if (!window)
        return;
    window->followShape();
    window->fitScene();
}

void Window::applyOrientation(bool portrait)
{
    if (portrait == m_portrait)
        return;
    m_portrait = portrait;
    const QRectF rect(QPointF(0, 0), logicalSize());
    m_scene->setSceneRect(rect);
    m_root->setFrame(rect);
    m_overlay->setFrame(rect);
    emit orientationChanged(portrait);
}

void Window::fitScene()
{
    const qreal s = scaleFactor();
    setTransform(QTransform::fromScale(s, s));
    centerOn(m_scene->sceneRect().center());
}

// Every change of a view asks for a paint; a lyric following the play position every 5 ms, or a
// slider, asked for 200 a second, each repainting the changed area under everything stacked there.
// Requests within a frame of the last paint wait for the frame's end and are painted together.
bool Window::frameDue()
{
    if (m_lastPaint.isValid()) {
        const qint64 since = m_lastPaint.elapsed();
        if (since < kFrameMs) {
            if (!m_nextFrame.isActive())
                m_nextFrame.start(int(kFrameMs - since));
            return false;
        }
    }
    m_lastPaint.start();
    return true;
}

bool Window::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // The repaint manager keeps the dirty area and asks again only after this one is served.
        if (!frameDue())
            return true;
        break;
    case QEvent::Close: {
        // The hide that follows an accepted close is the window going away, not out of sight.
        const bool handled = QGraphicsView::event(event);
        m_closed = event->isAccepted();
        return handled;
    }
    case QEvent::Hide:
        // Qt sends it for a hide and, spontaneously, when the desktop minimises the window.
        if (!m_closed)
            followSight(true);
        break;
    case QEvent::Show:
        m_closed = false;
        followSight(false);
        break;
    default:
        break;
    }
    return QGraphicsView::event(event);
}

void Window::followSight(bool outOfSight)
{
    if (outOfSight == m_outOfSight)
        return;
    m_outOfSight = outOfSight;
    Q_EMIT outOfSightChanged(outOfSight);
}

void Window::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    followShape();
    fitScene();
}

QImage Window::renderImage(qreal scale) const
{
    const QSizeF logical = logicalSize();
    QImage image((logical * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHints(renderHints());
    m_scene->render(&painter, QRectF(QPointF(0, 0), logical * scale), QRectF(QPointF(0, 0), logical));
    return image;
}

bool Window::savePng(const QString& path, qreal scale) const { return renderImage(scale).save(path, "PNG"); }

Window* Window::keyWindow() { return g_keyWindow; }

void Window::makeKeyAndVisible()
{
    g_keyWindow = this;
    show();
}

} // namespace ui
