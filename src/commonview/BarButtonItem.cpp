/*
 * Deletes the custom view with its item, unless it died earlier.
 */
#include "commonview/BarButtonItem.h"

BarButtonItem::BarButtonItem(ui::View* customView)
    : m_customView(customView)
{
}

BarButtonItem::~BarButtonItem() { delete m_customView.data(); }
