/*
 * Shows one entry of the MV tab at a time: setMVlistView() hides the edit bar, calls
 * releaseImages() on the grid being left, then goes to showGrid() for 0 to 4 or showCacheList()
 * for 5. The grids and the kept list are made on first use and afterwards only hidden, so coming
 * back refreshes the same object. m_lastIndex holds the entry on show, and refreshMVList() relies
 * on it when mv_cache_change arrives. A change of orientation reaches the chosen entry alone; the
 * others get their tile count when next shown.
 */
#include "screens/mv/HDMVListViewController.h"

#include "catalogue/MVListResponse.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "library/MVPersistence.h"
#include "onlinelist/HDNetListData.h"
#include "platform/NotificationCenter.h"
#include "screens/mv/HDMVCacheTableView.h"
#include "screens/mv/HDMVListTableView.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/ConfigProtocol.h"
#include "ui/TableView.h"

// The position here is the entry index for setMVlistView() and m_grids, so the order has to match
// the first five strip titles in HDMVTabView.
const std::array<HDMVListViewController::Category, 5> HDMVListViewController::kCategories = {{
    {"华语", "hdmv_1", 22},
    {"欧美", "hdmv_2", 25},
    {"日韩", "hdmv_3", 26},
    {"现场", "hdmv_4", 24},
    {"热播", "hdmv_5", 21},
}};

namespace {
constexpr qreal kW = 768;
constexpr qreal kH = 1024;
}

HDMVListViewController::HDMVListViewController(const QString& title)
    : MubixHDViewController(title)
{
}

HDMVListViewController::~HDMVListViewController()
{
    // The observer's lambda captures this, so it has to go before the object does.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    for (auto& grid : m_grids)
        if (grid && grid->isViewLoaded())
            grid->view()->removeFromSuperview();
}

void HDMVListViewController::viewDidLoad()
{
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("mv_cache_change"), this, [this](const QString&, const QVariantMap&) { refreshMVList(); });
}

void HDMVListViewController::setMVlistView(int index)
{
    if (m_phmv) {
        m_phmv->setHidden(true);
        m_phmv->ShowHeadViewWithIndex(0);
    }
    // Compared before m_lastIndex is overwritten: going from 1 to 3 releases the images of grid 1,
    // while choosing 1 again releases nothing. The bound keeps 5, the kept list, from indexing the
    // five grids.
    if (index != m_lastIndex && m_lastIndex < 5 && m_grids.at(size_t(m_lastIndex)))
        m_grids.at(size_t(m_lastIndex))->releaseImages();
    // Set before the dispatch, because refreshMVList(), called from showCacheList(), returns at
    // once unless this is 5.
    m_lastIndex = index;
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    if (index >= 0 && index < 5)
        showGrid(index, portrait);
    else if (index == 5)
        showCacheList(portrait);
}

void HDMVListViewController::showGrid(int index, bool portrait)
{
    const Category& c = kCategories.at(size_t(index));
    auto reg = HDNetListData::shareNetListData();
    reg->setUinqueCode(QLatin1String(c.code), c.protocolType, nullptr);
    auto& grid = m_grids.at(size_t(index));
    const qreal w = portrait ? kW : kH, h = portrait ? kH : kW;
    if (!grid) {
        grid = HDNetListMainControllerBase::make<HDMVListTableView>(QString::fromUtf8(c.title));
        grid->view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        // In portrait the page is 693 by 929 and the grid 693 by 914 from y 15, so both end at
        // 929. The masks keep that fit when HDMVTabView resizes the page afterwards.
        view()->setFrame(75, 0, w - 75, h - 95);
        grid->setMXFrame(QRectF(0, 15, w - 75, h - 110));
        grid->setRowItemNumber(portrait ? 3 : 4);
        view()->addSubview(grid->view());
    } else {
        grid->setRowItemNumber(portrait ? 3 : 4);
        grid->refreshNow();
    }
    // With no reply held, initData() is called. A held reply with status 1 is handed over only to
    // an empty grid, so a grid that already shows videos keeps them.
    const HDDataItemPtr item = reg->curDataItem();
    if (!item || !item->data) {
        grid->initData();
    } else if (item->data->status() == 1 && item->data->as<MVListResponse>() && grid->cellItems().isEmpty()) {
        grid->setM_resInfo(item->data);
        grid->refreshNow();
    }
    for (size_t i = 0; i < m_grids.size(); ++i)
        if (m_grids.at(i))
            m_grids.at(i)->view()->setHidden(int(i) != index);
    if (m_cacheTableView)
        m_cacheTableView->setHidden(true);
}

void HDMVListViewController::showCacheList(bool portrait)
{
    if (!m_phmv)
        addHeadView();
    else
        m_phmv->setHidden(false);
    const qreal w = portrait ? kW : kH, h = portrait ? kH : kW;
    if (!m_cacheTableView) {
        view()->setFrame(75, 0, w - 75, h - 95);
        m_cacheTableView = new HDMVCacheTableView(QRectF(0, 35, w - 75, h - 130));
        m_cacheTableView->setRowItemNumber(portrait ? 3 : 4);
        m_cacheTableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        m_cacheTableView->addCellInfos();
        view()->addSubview(m_cacheTableView);
    } else {
        m_cacheTableView->setRowItemNumber(portrait ? 3 : 4);
        m_cacheTableView->refreshNow();
    }
    // Needs the table made above, as it returns on a null one; with nothing kept it hides the bar
    // that was just shown.
    refreshMVList();
    m_cacheTableView->addCellInfos();
    m_cacheTableView->setEditStation(false);
    for (auto& grid : m_grids)
        if (grid)
            grid->view()->setHidden(true);
    m_cacheTableView->setHidden(false);
    // The bar is 50 high and the table starts at y 35, so they overlap by 15; a table just added
    // lies on top and would cover that part of the bar.
    view()->bringSubviewToFront(m_phmv);
}

void HDMVListViewController::addHeadView()
{
    m_phmv = new PageHeadManagerView(QRectF(0, 0, view()->width(), 50));
    m_phmv->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleBottomMargin);
    auto* normal = new PageHeadView();
    normal->AddLeftButtonWithType(5);
    auto* editing = new PageHeadView();
    editing->AddLeftButtonWithType(13);
    editing->AddRightButtonWithType(8);
    normal->setDelegate(this);
    editing->setDelegate(this);
    // The order of adding gives the indices for ShowHeadViewWithIndex(): 0 is the normal bar, 1
    // the editing one.
    m_phmv->AddPageHeadView(normal);
    m_phmv->AddPageHeadView(editing);
    view()->addSubview(m_phmv);
}

void HDMVListViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button*, int type)
{
    if (!m_cacheTableView)
        return;
    // 5 enters editing; 8 and 13 both leave it, 13 after deleteAllMV(). Bar and table switch
    // together so that their modes agree.
    switch (type) {
    case 5:
        m_phmv->ShowHeadViewWithIndex(1);
        m_cacheTableView->setEditStation(true);
        break;
    case 8:
        m_phmv->ShowHeadViewWithIndex(0);
        m_cacheTableView->setEditStation(false);
        break;
    case 13:
        m_cacheTableView->deleteAllMV();
        m_phmv->ShowHeadViewWithIndex(0);
        m_cacheTableView->setEditStation(false);
        break;
    default: break;
    }
}

void HDMVListViewController::refreshMVList()
{
    // mv_cache_change also comes while a grid is on show, for instance when a video opened from it
    // is kept; without this test the edit bar would appear over that grid.
    if (m_lastIndex != 5 || !m_cacheTableView)
        return;
    if (MVPersistence::shareInstance()->mvItemCount() > 0) {
        if (m_phmv)
            m_phmv->setHidden(false);
        m_cacheTableView->hideNoMVView();
    } else {
        if (m_phmv)
            m_phmv->setHidden(true);
        m_cacheTableView->showNoMVView();
    }
}

void HDMVListViewController::relayout(bool portrait)
{
    // The entry comes from the stored setting, which HDMVTabView writes on selection, not from
    // m_lastIndex. One not made yet is skipped, since showGrid() and showCacheList() set the tile
    // count themselves.
    const int index = ConfigProtocol::getMVIndex();
    const int n = portrait ? 3 : 4;
    if (index == 5 && m_cacheTableView) {
        m_cacheTableView->setRowItemNumber(n);
        m_cacheTableView->refreshNow();
    } else if (index >= 0 && index < 5 && m_grids.at(size_t(index))) {
        m_grids.at(size_t(index))->setRowItemNumber(n);
        m_grids.at(size_t(index))->refreshNow();
    }
}

void HDMVListViewController::relayoutPortrait() { relayout(true); }

void HDMVListViewController::relayoutLanscape() { relayout(false); }

void HDMVListViewController::topViewWillAppear()
{
    if (m_phmv)
        m_phmv->ShowHeadViewWithIndex(0);
    if (m_cacheTableView)
        m_cacheTableView->setEditStation(false);
}
