#include "screens/mv/KeyCatcherView.h"

#include "ui/Scene.h"

#include <QKeyEvent>

void KeyCatcherView::keyPressed(QKeyEvent* event)
{
    if (!m_handler || isCovered()) {
        ui::View::keyPressed(event);
        return;
    }
    event->accept();
    m_handler(event->key());
}

// What a tap on the middle of the catcher lands on: the catcher's own screen (its superview and
// what lies in it) or a view laid over that screen from elsewhere.
bool KeyCatcherView::isCovered() const
{
    const ui::Scene* scene = viewScene();
    const ui::View* screen = superview();
    if (!scene || !screen)
        return false;
    const ui::View* hit = scene->hitTest(mapToScene(bounds().center()));
    return hit && hit != screen && !hit->isDescendantOf(screen);
}
