#include "ui/Scene.h"

#include "ui/Control.h"
#include "ui/EscapeKey.h"
#include "ui/GestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/WheelScrolling.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QLineF>

namespace ui {

namespace {
constexpr qint64 kMultiTapMs = 350;
constexpr qreal kPointsPerWheelLine = 20; // one notch moves the lines the desktop asks for
constexpr qreal kWheelNotch = 120;        // angle units of one notch
} // namespace

Scene::Scene(Window* window)
    : QGraphicsScene(nullptr)
    , m_window(window)
{
    // Views move all the time (scrolling, animations); an index would cost more than it saves.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

Scene::~Scene()
{
    // Views leave before the scene goes, so that their destructors still find it whole.
    const QList<View*> roots = m_roots;
    for (View* root : roots)
        delete root;
}

void Scene::addRootView(View* view, qreal level)
{
    if (!view)
        return;
    if (view->superview() || view->scene())
        view->removeFromSuperview();
    view->setZValue(level);
    addItem(view);
    m_roots.append(view);
}

void Scene::forgetRoot(View* view) { m_roots.removeOne(view); }

QList<View*> Scene::rootViews() const { return m_roots; }

View* Scene::hitTest(const QPointF& scenePos) const
{
    // Front to back: higher levels first, later additions first within a level.
    QList<View*> order = m_roots;
    std::stable_sort(order.begin(), order.end(), [](View* a, View* b) { return a->zValue() < b->zValue(); });
    for (qsizetype i = order.size(); i-- > 0;) {
        View* root = order[i];
        if (View* hit = root->hitTest(root->fromSuperviewModel(scenePos)))
            return hit;
    }
    return nullptr;
}

void Scene::setFirstResponder(View* view)
{
    if (view == m_firstResponder)
        return;
    QPointer<View> old = m_firstResponder;
    m_firstResponder = view;
    if (old)
        old->didResignFirstResponder();
    if (view)
        view->didBecomeFirstResponder();
    emit firstResponderChanged(view);
}

void Scene::forgetFirstResponder()
{
    if (!m_firstResponder)
        return;
    m_firstResponder = nullptr;
    emit firstResponderChanged(nullptr);
}

QList<QPointer<GestureRecognizer>> Scene::recognizersFor(const Touch& touch) const
{
    // Deepest first. Each recognizer is asked about the touch, so that its owner hears of every
    // touch in its view; a tap recognizer above an enabled control still leaves the tap to the
    // control, whatever it answers.
    QList<QPointer<GestureRecognizer>> found;
    bool belowControl = false;
    for (View* v = touch.view; v; v = v->superview()) {
        for (GestureRecognizer* recognizer : v->gestureRecognizers()) {
            if (!recognizer->isEnabled())
                continue;
            const QPointer<GestureRecognizer> alive(recognizer);
            const bool wanted = recognizer->shouldReceiveTouch(touch);
            if (alive && wanted && !(belowControl && qobject_cast<TapGestureRecognizer*>(recognizer)))
                found.append(alive);
        }
        if (auto* control = qobject_cast<Control*>(v); control && control->isEnabled())
            belowControl = true;
    }
    return found;
}

void Scene::touchDown(const QPointF& scenePos)
{
    if (m_session.active)
        touchCancel();
    View* hit = hitTest(scenePos);
    if (!hit)
        return;
    const qint64 now = platform::Clock::shared()->monotonicMs();
    const bool repeat =
        m_lastUpMs >= 0 && now - m_lastUpMs <= kMultiTapMs && QLineF(m_lastUpPos, scenePos).length() <= 40;
    m_tapCount = repeat ? m_tapCount + 1 : 1;

    m_session = Session();
    m_session.active = true;
    Touch& touch = m_session.touch;
    touch.phase = Touch::Phase::Began;
    touch.scenePos = touch.previousScenePos = touch.startScenePos = scenePos;
    touch.timestampMs = touch.startTimestampMs = now;
    touch.tapCount = m_tapCount;
    touch.view = hit;
    m_session.recognizers = recognizersFor(touch);

    for (const auto& recognizer : std::as_const(m_session.recognizers)) {
        if (recognizer && recognizer->state() == GestureRecognizer::State::Possible)
            recognizer->touchBegan(touch);
    }
    if (!m_session.viewCancelled && touch.view)
        touch.view->touchesBegan(touch);
}

void Scene::advanceTouch(const QPointF& scenePos, Touch::Phase phase)
{
    Touch& touch = m_session.touch;
    touch.phase = phase;
    touch.previousScenePos = touch.scenePos;
    touch.scenePos = scenePos;
    touch.timestampMs = platform::Clock::shared()->monotonicMs();

    // Recognizers first: one that starts now cancels the view's touch before the view sees it.
    const Touch current = touch;
    const bool ended = phase == Touch::Phase::Ended;
    const auto recognizers = m_session.recognizers;
    for (const auto& recognizer : recognizers) {
        if (!recognizer || recognizer->state() == GestureRecognizer::State::Failed)
            continue;
        if (ended)
            recognizer->touchEnded(current);
        else
            recognizer->touchMoved(current);
    }
    if (!m_session.active || m_session.viewCancelled || !current.view)
        return;
    if (ended)
        current.view->touchesEnded(current);
    else
        current.view->touchesMoved(current);
}

void Scene::touchMove(const QPointF& scenePos)
{
    if (m_session.active)
        advanceTouch(scenePos, Touch::Phase::Moved);
}

void Scene::touchUp(const QPointF& scenePos)
{
    if (!m_session.active)
        return;
    advanceTouch(scenePos, Touch::Phase::Ended);
    m_lastUpMs = m_session.touch.timestampMs;
    m_lastUpPos = scenePos;
    finishSession();
}

void Scene::touchCancel()
{
    if (!m_session.active)
        return;
    m_session.touch.phase = Touch::Phase::Cancelled;
    const Touch touch = m_session.touch;
    for (const auto& recognizer : std::as_const(m_session.recognizers)) {
        if (recognizer)
            recognizer->touchCancelled(touch);
    }
    if (!m_session.viewCancelled && touch.view)
        touch.view->touchesCancelled(touch);
    finishSession();
}

void Scene::finishSession()
{
    const auto recognizers = m_session.recognizers;
    m_session = Session();
    for (const auto& recognizer : recognizers) {
        if (!recognizer)
            continue;
        const auto state = recognizer->state();
        if (state != GestureRecognizer::State::Possible || !recognizer->waitsForNextTouch())
            recognizer->reset();
    }
}

void Scene::recognizerStarted(GestureRecognizer* recognizer)
{
    if (!m_session.active || !m_session.recognizers.contains(recognizer))
        return;
    for (const auto& other : std::as_const(m_session.recognizers)) {
        if (other && other != recognizer && other->state() == GestureRecognizer::State::Possible)
            other->m_state = GestureRecognizer::State::Failed;
    }
    if (recognizer->cancelsTouchesInView() && !m_session.viewCancelled) {
        m_session.viewCancelled = true;
        Touch touch = m_session.touch;
        touch.phase = Touch::Phase::Cancelled;
        if (touch.view)
            touch.view->touchesCancelled(touch);
    }
}

void Scene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    touchDown(event->scenePos());
}

void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (event->buttons() & Qt::LeftButton)
        touchMove(event->scenePos());
}

void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    touchUp(event->scenePos());
}

void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // A second click is just another touch; the tap count tells them apart.
    mousePressEvent(event);
}

// The wheel and the touchpad drag the scroll view under the pointer, the deepest first that
// scrolls along the move; a vertical wheel over a horizontal strip with nothing that scrolls
// vertically around it moves the strip.
void Scene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    QPointF delta = event->pixelDelta();
    if (delta.isNull()) {
        const qreal points = event->delta() / kWheelNotch * QApplication::wheelScrollLines() * kPointsPerWheelLine;
        delta = event->orientation() == Qt::Horizontal ? QPointF(points, 0) : QPointF(0, points);
    }
    const bool handled = scrollByWheel(event->scenePos(), delta)
        || (delta.x() == 0 && scrollByWheel(event->scenePos(), QPointF(delta.y(), 0)));
    event->setAccepted(handled);
}

bool Scene::scrollByWheel(const QPointF& scenePos, const QPointF& delta)
{
    for (View* v = hitTest(scenePos); v; v = v->superview()) {
        auto* scroll = qobject_cast<ScrollView*>(v);
        if (scroll && WheelScrolling::scroll(scroll, delta))
            return true;
    }
    return false;
}

// Tab and Shift+Tab go to the first responder like any other key (a text field moves through its
// form with them); the graphics scene would spend them on a focus chain that the views do not use.
bool Scene::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_firstResponder) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QGraphicsScene::event(event);
}

void Scene::keyPressEvent(QKeyEvent* event)
{
    if (m_firstResponder) {
        event->accept();
        m_firstResponder->keyPressed(event);
        if (event->isAccepted())
            return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Control* control = EscapeKey::frontmostControl(*this)) {
            event->accept();
            control->sendActionsForControlEvents(Control::TouchUpInside);
            return;
        }
    }
    event->ignore();
}

void Scene::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_firstResponder)
        m_firstResponder->inputMethodInput(event);
}

QVariant Scene::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return bool(m_firstResponder);
    return QGraphicsScene::inputMethodQuery(query);
}

} // namespace ui
