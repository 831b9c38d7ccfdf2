/*
 * Holds one page's bar content and emits changed after each setter has stored its value, even if
 * the value is the same.
 */
#include "commonview/NavigationItem.h"

#include "commonview/BarButtonItem.h"
#include "ui/View.h"

NavigationItem::NavigationItem(const QString& title)
    : m_title(title)
{
}

// The title view is not made a child of this object, so it is deleted by hand; the bar button
// items go as children.
NavigationItem::~NavigationItem() { delete m_titleView.data(); }

void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(ui::View* view)
{
    // Passing the current view again must not delete it.
    if (m_titleView != view)
        delete m_titleView.data();
    m_titleView = view;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item)
{
    if (m_left != item)
        delete m_left;
    m_left = item;
    if (item)
        item->setParent(this);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item)
{
    if (m_right != item)
        delete m_right;
    m_right = item;
    if (item)
        item->setParent(this);
    emit changed();
}
