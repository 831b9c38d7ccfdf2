#include "webview/PageWindow.h"

#include <QEvent>

PageWindow::PageWindow(QWidget* anchor)
    : QWidget(anchor, Qt::Tool | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    // Shown over the application's window without taking the keyboard from it; a click into the
    // page gives the page the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    anchor->installEventFilter(this);
    watchTopLevel();
    follow();
}

PageWindow::~PageWindow()
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
}

void PageWindow::setContent(QWidget* content)
{
    m_content = content;
    if (content)
        content->setGeometry(rect());
}

void PageWindow::leaveAnchor()
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
    m_anchor = nullptr;
    m_topLevel = nullptr;
    setParent(nullptr, windowFlags());
}

void PageWindow::resizeEvent(QResizeEvent* event)
{
    if (m_content)
        m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool PageWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        follow();
        break;
    case QEvent::ParentChange:
        if (watched == m_anchor)
            watchTopLevel();
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The anchor's moves inside its window come to it as its own events; the window's moves on the
// desktop (and its hiding) come to the window.
void PageWindow::watchTopLevel()
{
    QWidget* top = m_anchor ? m_anchor->window() : nullptr;
    if (top == m_topLevel)
        return;
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
    m_topLevel = top;
    if (top && top != m_anchor)
        top->installEventFilter(this);
}

void PageWindow::follow()
{
    const bool shown = m_anchor && m_anchor->isVisible() && !m_anchor->window()->isMinimized();
    if (!shown) {
        hide();
        return;
    }
    setGeometry(QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size()));
    show();
    raise();
}
