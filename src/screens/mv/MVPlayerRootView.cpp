/*
 * Passes each layout pass on to the handler, if one is set.
 */
#include "screens/mv/MVPlayerRootView.h"

void MVPlayerRootView::layoutSubviews()
{
    if (m_layout)
        m_layout();
}
