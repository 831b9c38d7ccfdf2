/*
 * Adapts the shared video grid to a keyword search: it sizes and colours the page before the base
 * class builds its views, takes the videos out of a KeySearchMVInfo reply, and swaps the grid for
 * a no-result text when the list is empty.
 */
#include "screens/search/HDSearchMVViewController.h"

#include "catalogue/KeySearchMVInfo.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/mv/MVScreenParts.h"
#include "screens/search/HDSearchViewController.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"

HDSearchMVViewController::HDSearchMVViewController(const QString& title)
    : HDMVListTableView(title)
{
}

void HDSearchMVViewController::viewDidLoad()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    const qreal w = portrait ? 768 - 75 : 1024 - 75, h = portrait ? 1024 - 250 : 768 - 250;
    view()->setFrame(0, 47, w, h);
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));
    HDMVListTableView::viewDidLoad();
    m_tableView->setHidden(false);
    m_notSearchResultLabel = MVScreenParts::addNoResultLabel(view(), g_searchKeyName);
}

QRectF HDSearchMVViewController::tileFrame(int i) const
{
    // The step times the index gives x: in the wide layout the fifth tile (i = 4) runs from 740 to
    // 925, inside the 949-point landscape page.
    return rowItemNumber() == 3 ? QRectF(i * 205, 0, 180, 182) : QRectF(i * 185, 0, 185, 182);
}

QList<std::shared_ptr<MVList>> HDSearchMVViewController::videosOf(const NetListReplyPtr& reply) const
{
    // A null reply or one of another type counts as no videos.
    const KeySearchMVInfo* r = reply ? reply->as<KeySearchMVInfo>() : nullptr;
    return r ? r->mvs : QList<std::shared_ptr<MVList>>();
}

void HDSearchMVViewController::showResults()
{
    const bool any = !m_cellItems.isEmpty();
    m_tableView->setHidden(!any);
    m_notSearchResultLabel->setHidden(any);
    if (any)
        refreshNow();
}
