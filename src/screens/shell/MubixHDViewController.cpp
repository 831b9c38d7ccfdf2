/*
 * Creates the page's view on first demand and tracks it weakly, so a view its superview has
 * deleted reads as null and is built again.
 */
#include "screens/shell/MubixHDViewController.h"

#include "ui/View.h"

MubixHDViewController::MubixHDViewController(const QString& title)
    : m_title(title)
{
}

MubixHDViewController::~MubixHDViewController() { delete m_view.data(); }

ui::View* MubixHDViewController::view()
{
    if (!m_view) {
        m_view = loadView();
        // m_view is already set here, so a view() call inside viewDidLoad returns it instead of
        // recursing.
        viewDidLoad();
    }
    return m_view.data();
}

ui::View* MubixHDViewController::loadView() { return new ui::View(QRectF(0, 0, 768, 1024)); }
