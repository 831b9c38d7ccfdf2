/*
 * Builds a sheet of action buttons, puts it on a window's overlay and passes clicks and dismissal
 * on to the delegate. The order in which the constructor adds buttons fixes the indexes the
 * delegate receives.
 */
#include "ui/ActionSheet.h"

#include "ui/Window.h"

namespace ui {

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                         const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
{
    setTitle(title);
    m_delegate.set(delegate);
    if (!destructiveButtonTitle.isEmpty())
        m_destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const QString& other : otherButtonTitles)
        addButtonWithTitle(other);
    // Added last: with a destructive button and two others at 0, 1 and 2, cancel gets 3. An empty
    // title adds no button and leaves the index at -1.
    if (!cancelButtonTitle.isEmpty())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
}

bool ActionSheet::showInView(View* view)
{
    Window* window = view ? view->viewWindow() : nullptr;
    if (!window)
        window = Window::keyWindow();
    if (!window)
        return false;
    present(window->overlayView());
    return true;
}

void ActionSheet::clickedButton(int index)
{
    if (ActionSheetDelegate* d = delegate())
        d->actionSheetClickedButtonAtIndex(this, index);
}

void ActionSheet::didDismiss(int index)
{
    if (ActionSheetDelegate* d = delegate())
        d->actionSheetDidDismissWithButtonIndex(this, index);
}

} // namespace ui
