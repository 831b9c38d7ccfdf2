/*
 * Builds a message box, puts it on the key window's overlay and passes clicks and dismissal on to
 * the delegate.
 */
#include "ui/AlertView.h"

#include "ui/Window.h"

namespace ui {

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
{
    setTitle(title);
    setMessage(message);
    m_delegate.set(delegate);
    // Must come before the others: firstOtherButtonIndex counts on cancel being 0. Without a
    // cancel title the index stays -1 and the others start at 0.
    if (!cancelButtonTitle.isEmpty())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
    for (const QString& other : otherButtonTitles)
        addButtonWithTitle(other);
}

bool AlertView::show()
{
    Window* window = Window::keyWindow();
    if (!window)
        return false;
    present(window->overlayView());
    return true;
}

void AlertView::clickedButton(int index)
{
    if (AlertViewDelegate* d = delegate())
        d->alertViewClickedButtonAtIndex(this, index);
}

void AlertView::didDismiss(int index)
{
    if (AlertViewDelegate* d = delegate())
        d->alertViewDidDismissWithButtonIndex(this, index);
}

} // namespace ui
