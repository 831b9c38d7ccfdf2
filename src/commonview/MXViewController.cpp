/*
 * Pairs a lazily made view with a navigation item. The public constructors delegate to the Plain
 * one, which creates the item but no view, and then call view() to colour it.
 */
#include "commonview/MXViewController.h"

#include "commonview/LLTNavTitleLabel.h"
#include "commonview/NavigationItem.h"

MXViewController::MXViewController(Plain)
    : m_navigationItem(new NavigationItem)
{
    m_navigationItem->setParent(this);
}

MXViewController::MXViewController()
    : MXViewController(Plain{})
{
    view()->setBackgroundColor(Qt::white);
}

MXViewController::MXViewController(const QString& title)
    : MXViewController(Plain{})
{
    m_title = title;
    view()->setBackgroundColor(Qt::white);
    m_navigationItem->setTitle(title);
    m_navigationItem->setTitleView(LLTNavTitleLabel::labelWithTitle(title));
}

MXViewController::~MXViewController()
{
    // The pointer is null if the view was already deleted elsewhere; a view with a superview is
    // left to that superview.
    if (m_view && !m_view->superview())
        delete m_view.data();
}

MXViewController* MXViewController::initWithNothing() { return new MXViewController(Plain{}); }

ui::View* MXViewController::view()
{
    if (!m_view)
        m_view = new ui::View;
    return m_view;
}

void MXViewController::SetMXTitle(const QString& title)
{
    m_title = title;
    // Both setters emit changed, so a bar showing this item refreshes twice, first with the old
    // title view still in place.
    m_navigationItem->setTitle(title);
    ui::View* label = LLTNavTitleLabel::labelWithTitle(title);
    label->setBackgroundColor(Qt::transparent);
    m_navigationItem->setTitleView(label);
}
