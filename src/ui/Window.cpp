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

void Window::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const QSize size = event->size();
    applyOrientation(size.height() > size.width());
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
