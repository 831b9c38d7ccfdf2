#pragma once

#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>

// A finger's tap at a point of the window's scene, as a press and a release of the mouse.
inline void tapInWindow(ui::Window& window, const QPointF& scenePos)
{
    const QPointF at = window.mapFromScene(scenePos);
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, window.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.viewport(), &event);
    }
}
