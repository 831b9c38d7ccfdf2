/*
 * Hides the visible siblings below a view and remembers them, so that lifting the cover touches
 * only the views it hid.
 */
#include "ui/CoveredViews.h"

#include "ui/View.h"

#include <utility>

namespace ui {

void CoveredViews::cover(const View* top)
{
    lift();
    const View* under = top ? top->superview() : nullptr;
    if (!under)
        return;
    for (View* v : under->subviews()) {
        if (v == top)
            break;
        if (!v->isVisible())
            continue;
        v->setVisible(false);
        m_covered.append(v);
    }
}

void CoveredViews::presentOver(View* page, View* host)
{
    // The frame is in the superview's coordinates and the bounds in host's own, so each suits the
    // parent the page gets.
    if (View* beside = host->superview()) {
        page->setFrame(host->frame());
        beside->addSubview(page);
    } else {
        page->setFrame(host->bounds());
        host->addSubview(page);
    }
    cover(page);
}

void CoveredViews::lift()
{
    const QList<QPointer<View>> covered = std::exchange(m_covered, {});
    for (View* v : covered) {
        // A view destroyed while covered has left a null pointer here.
        if (v)
            v->setVisible(!v->isHidden());
    }
}

} // namespace ui
