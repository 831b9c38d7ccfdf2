#pragma once

#include "platform/WindowDestroyWatch.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QTimer>

#include <functional>

namespace ui {

class Scene;
class View;

// The application's one window: a view of a scene the size of the tablet's screen, 1024 x 768
// points in landscape and 768 x 1024 in portrait (when the window is taller than wide). The scene
// scales to fill the window, keeping its proportions and its coordinates. The root view fills
// the scene; alerts and sheets lie on a layer above it.
class Window : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kLongSide = 1024;
    static constexpr qreal kShortSide = 768;
    // The shortest time between two paints: about what a display shows a second.
    static constexpr int kFrameMs = 16;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    Scene* viewScene() const { return m_scene; }
    View* rootView() const { return m_root; }
    // Full-screen layer for alerts and action sheets, above the root view.
    View* overlayView() const { return m_overlay; }
    QSizeF logicalSize() const;
    bool isPortrait() const { return m_portrait; }
    qreal scaleFactor() const;

    // Renders the whole scene into an image of the logical size times scale.
    QImage renderImage(qreal scale = 1.0) const;
    bool savePng(const QString& path, qreal scale = 1.0) const;

    // Asked before the scene turns to a new shape of the window (the root screen's
    // shouldAutorotate). While it answers no, the scene keeps its orientation and is fitted into
    // the window as it is, with bands beside it; none set: the scene always turns.
    void setShouldAutorotate(std::function<bool()> ask) { m_shouldAutorotate = std::move(ask); }
    // Turns the key window's scene to the window's shape if it was kept from turning (a
    // full-screen page closed).
    static void attemptRotationToDeviceOrientation();

    // The window that alerts show in: the last one made key, else the last one created.
    static Window* keyWindow();
    void makeKeyAndVisible();

    // Whether the window is out of sight: minimised or hidden, what a desktop has in place of a
    // tablet application's background. Losing the keyboard to another window is no such thing.
    bool isOutOfSight() const { return m_outOfSight; }

signals:
    void orientationChanged(bool portrait);
    // The window went out of sight or came back. A window that is closed goes without a word:
    // closing the window quits the application, it does not send it to the background.
    void outOfSightChanged(bool outOfSight);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The orientation of the window's shape, unless the root screen refuses to turn.
    void followShape();
    void applyOrientation(bool portrait);
    void fitScene();
    // False when a paint came less than a frame ago: the request is held until the frame is over.
    bool frameDue();
    void followSight(bool outOfSight);

    QElapsedTimer m_lastPaint;
    QTimer m_nextFrame;

    Scene* m_scene;
    View* m_root;
    View* m_overlay;
    bool m_portrait = false;
    bool m_outOfSight = false;
    bool m_closed = false;
    std::function<bool()> m_shouldAutorotate;
    // A window destroyed from outside closes, and the application quits, as on any close.
    platform::WindowDestroyWatch m_destroyWatch{this};
};

} // namespace ui
