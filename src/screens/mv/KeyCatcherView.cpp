#include "screens/mv/KeyCatcherView.h"

#include <QKeyEvent>

void KeyCatcherView::keyPressed(QKeyEvent* event)
{
    if (!m_handler) {
        ui::View::keyPressed(event);
        return;
    }
    event->accept();
    m_handler(event->key());
}
