#pragma once

#include "ui/Touch.h"

#include <QGraphicsScene>
#include <QList>
#include <QPointer>

namespace ui {

class GestureRecognizer;
class View;
class Window;

// The scene of a window. It holds the top-level views, finds the view under a touch the way the
// views' own hitTest says, and hands the touch to the gesture recognizers of that view and its
// superviews and to the view itself. Keys and typed text go to the first responder.
class Scene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit Scene(Window* window = nullptr);
    ~Scene() override;

    Window* window() const { return m_window; }

    // Adds a view at the top level, above the others of the same level.
    void addRootView(View* view, qreal level = 0);
    QList<View*> rootViews() const;
    View* hitTest(const QPointF& scenePos) const;

    View* firstResponder() const { return m_firstResponder; }
    void setFirstResponder(View* view);
    // Drops the first responder without telling it (it is being destroyed).
    void forgetFirstResponder();

    // Called by a recognizer that leaves Possible: it takes the touch from the others.
    void recognizerStarted(GestureRecognizer* recognizer);

    // Touch entry points; the mouse handlers below call them, tests may too.
    void touchDown(const QPointF& scenePos);
    void touchMove(const QPointF& scenePos);
    void touchUp(const QPointF& scenePos);
    void touchCancel();
    bool isTracking() const { return m_session.active; }

signals:
    void firstResponderChanged(View* view);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    friend class View;
    struct Session {
        bool active = false;
        bool viewCancelled = false;
        Touch touch;
        QList<QPointer<GestureRecognizer>> recognizers;
    };

    void forgetRoot(View* view);
    QList<QPointer<GestureRecognizer>> recognizersFor(const Touch& touch) const;
    void advanceTouch(const QPointF& scenePos, Touch::Phase phase);
    void finishSession();
    bool scrollByWheel(const QPointF& scenePos, const QPointF& delta);

    Window* m_window;
    QList<View*> m_roots;
    QPointer<View> m_firstResponder;
    Session m_session;
    qint64 m_lastUpMs = -1;
    QPointF m_lastUpPos;
    int m_tapCount = 0;
};

} // namespace ui
