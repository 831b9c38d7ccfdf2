/*
 * Runs the page of cloud lists: it builds the tile grid from CloudMusicMenguData, follows the sync
 * through notifications and handles opening, creating, renaming and deleting lists. Nearly every
 * change ends in setHDCollectiListData, which rebuilds m_items and the grid and picks between
 * tiles, the loading tip and the empty view. The default list goes in first and the user's own
 * lists follow, so the handlers turn a tile index into an own-list index by subtracting one. Work
 * passed to the main thread holds a QPointer to the page and checks it, since the page may be gone
 * by then.
 */
#include "screens/collect/HDNetCollectionViewController.h"

#include "account/LoginFlags.h"
#include "account/NetUserInfo.h"
#include "account/UserOpBLL.h"
#include "cloud/CloudMusicMenguData.h"
#include "cloud/CloudSongMaker.h"
#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDNetCollectionTableView.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/collect/HDnetCollectionPlaylistView.h"
#include "screens/local/AlertForCreateItem.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/OperationQueue.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <algorithm>

namespace {
HDNetCollectionViewController::Pusher& pusher()
{
    // One hook shared by all pages of this class. While it is empty, returnNextViewItemTag pushes
    // through the app's root controller instead.
    static HDNetCollectionViewController::Pusher push;
    return push;
}

QRectF pageFrame(bool portrait)
{
    return portrait ? QRectF(130, 0, ui::Window::kShortSide - 205, ui::Window::kLongSide - 225)
                    : QRectF(180, 0, ui::Window::kLongSide - 255, ui::Window::kShortSide - 225);
}
QRectF gridFrame(bool portrait)
{
    // Starts at 110, where the button bars end: addHeadView places them at y = 60 with a height of
    // 50. The width equals that of pageFrame.
    return portrait ? QRectF(0, 110, ui::Window::kShortSide - 205, ui::Window::kLongSide - 225)
                    : QRectF(0, 110, ui::Window::kLongSide - 255, ui::Window::kShortSide - 225);
}
QRectF emptyFrame(bool portrait)
{
    return portrait ? QRectF(0, 111, ui::Window::kShortSide - 195, ui::Window::kLongSide - 226)
                    : QRectF(0, 111, ui::Window::kLongSide - 195, ui::Window::kShortSide - 226);
}
} // namespace

void HDNetCollectionViewController::setPusher(Pusher push) { pusher() = std::move(push); }

HDNetCollectionViewController::HDNetCollectionViewController(const QString& title)
    : MubixHDViewController(title)
{
}

HDNetCollectionViewController::~HDNetCollectionViewController()
{
    // The push_view_need_skip observer captures a plain this, so it must not outlive the page.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

ui::View* HDNetCollectionViewController::loadView()
{
    return new ui::View(pageFrame(MubixHDRootViewController::isScreenPortrait()));
}

void HDNetCollectionViewController::viewDidLoad()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    ui::View* page = view();
    page->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    // Notices may arrive from here on, before the grid exists; setHDCollectiListData and the image
    // refresh handler both check m_grid for that reason.
    registerNotifications();
    m_head = new CollectionListHeadView(QRectF(0, 0, page->width(), 62));
    m_head->collectionTitelLable()->setText(title());
    page->addSubview(m_head);
    m_grid = new HDNetCollectionTableView(gridFrame(portrait));
    m_grid->setRowItemNumber(portrait ? 3 : 4);
    m_grid->setControlDelegate(this);
    page->addSubview(m_grid);
    // Comes before the first data build, so that the removal which the build hands to the main
    // thread follows the tip's creation.
    showTipsView();
    m_isEnterNextView = true;
    setHDCollectiListData();
    addHeadView();
}

void HDNetCollectionViewController::registerNotifications()
{
    auto center = platform::NotificationCenter::defaultCenter();
    // Captured in place of this by the handlers that pass work on to the main thread, where the
    // page may already have been destroyed when the task runs.
    const QPointer<HDNetCollectionViewController> self = this;
    center->addObserver(CloudMusicMenguData::kRefreshList, this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain(
            [self] {
                if (self)
                    self->hdRefreshNetCollecionListView();
            },
            true);
    });
    // Songs that came after the sync's last notice (the default list's): the tiles count them.
    center->addObserver(CloudMusicMenguData::kRefreshMusic, this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->setHDCollectiListData();
        });
    });
    center->addObserver(CloudMusicMenguData::kSyncFailed, this, [self](const QString&, const QVariantMap& info) {
        const QString text = info.value(QStringLiteral("object")).toString();
        platform::performOnMain(
            [self, text] {
                if (!self)
                    return;
                HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(text);
                // A sync that failed before it brought the lists: the page stops saying it loads.
                if (self->m_awaitingLists)
                    self->setHDCollectiListData();
            },
            true);
    });
    // Passes the rename on to the image loader so that it can follow the new name. It uses nothing
    // of the page and so captures nothing.
    center->addObserver(QStringLiteral("LocalColletionItemRenameNotify"), this, [](const QString&, const QVariantMap& info) {
        HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance()->reNameCollectionListItem(
            info.value(QStringLiteral("oldName")).toString(), info.value(QStringLiteral("newName")).toString());
    });
    center->addObserver(QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"), this,
                        [self](const QString&, const QVariantMap&) {
                            platform::performOnMain([self] {
                                if (self && self->m_grid)
                                    self->m_grid->refreshNow();
                            });
                        });
    // Closes both dialogs when another view is about to be pushed, so they don't stay above it.
    // Either may be null if it was never opened.
    center->addObserver(QStringLiteral("push_view_need_skip"), this, [this](const QString&, const QVariantMap&) {
        if (m_delectAlert)
            m_delectAlert->hideHdDelectAlerView();
        if (m_nameDialog)
            m_nameDialog->hideAlertForCreaterItem();
    });
}

void HDNetCollectionViewController::addHeadView()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    m_bars = new PageHeadManagerView(QRectF(0, 60, view()->width(), 50));
    m_bars->SetSpaceStyle(portrait ? 1 : 0);
    m_normalBar = new PageHeadView(QRectF(0, 0, view()->width(), 50));
    m_normalBar->AddLeftButtonWithType(Edit);
    m_normalBar->AddRightButtonWithType(NewList);
    m_normalBar->AddRightButtonWithType(Sync);
    m_normalBar->setDelegate(this);
    m_normalBar->setLeftSpace(30);
    m_normalBar->setRightSpace(30);
    m_normalBar->ReLayoutSubView();
    m_editBar = new PageHeadView(QRectF(0, 0, view()->width(), 50));
    m_editBar->AddRightButtonWithType(Done);
    m_editBar->setDelegate(this);
    // The order sets the indexes used elsewhere: 0 is the normal bar, 1 the edit bar.
    m_bars->AddPageHeadView(m_normalBar);
    m_bars->AddPageHeadView(m_editBar);
    view()->addSubview(m_bars);
}

void HDNetCollectionViewController::showTipsView()
{
    const QPointer<HDNetCollectionViewController> self = this;
    platform::performOnMain([self] {
        if (!self)
            return;
        // Drops an earlier tip first, since this can be asked for twice before the main thread
        // gets to it, and two tips would stack up.
        self->removeTips();
        ui::View* page = self->view();
        self->m_loadingTip = new HDTipsView(QRectF((page->width() - 200) / 2, (page->height() - 30) / 2, 200, 30));
        self->m_loadingTip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
        page->addSubview(self->m_loadingTip);
    });
}

void HDNetCollectionViewController::removeTips()
{
    delete m_loadingTip;
}

void HDNetCollectionViewController::topViewWillAppear()
{
    setHDCollectiListData();
    // Lets a tile open its list again; returnNextViewItemTag clears this flag when it pushes a
    // page.
    m_isEnterNextView = true;
}

void HDNetCollectionViewController::topViewWillSwitch()
{
    // The bars are the last views that viewDidLoad makes, so once they exist the head and the grid
    // do too. applyOrientation relies on the same check.
    if (!m_bars)
        return;
    // Bar and grid must change together: showing the normal bar while the grid still edits would
    // make taps rename lists instead of opening them.
    m_bars->ShowHeadViewWithIndex(0);
    m_grid->setEditStation(false);
}

void HDNetCollectionViewController::applyOrientation(bool portrait)
{
    if (!m_bars)
        return;
    m_bars->SetSpaceStyle(portrait ? 1 : 0);
    for (PageHeadView* bar : {m_normalBar, m_editBar}) {
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
    const QRectF grid = gridFrame(portrait);
    m_head->setFrame(QRectF(0, 0, grid.width(), 62));
    m_head->layoutSubviews();
    // Set before setMXFrame, whose reload lays the tiles out with this number.
    m_grid->setRowItemNumber(portrait ? 3 : 4);
    m_grid->setMXFrame(grid);
    if (m_nameDialog && portrait)
        m_nameDialog->setAlertFramePortrait();
    else if (m_nameDialog)
        m_nameDialog->setAlertFrameLanscape();
}

void HDNetCollectionViewController::relayoutPortrait() { applyOrientation(true); }

void HDNetCollectionViewController::relayoutLanscape() { applyOrientation(false); }

void HDNetCollectionViewController::hdRefreshNetCollecionListView()
{
    setHDCollectiListData();
    // Only a sync started with the page's own button reports that it has finished. Other
    // refreshes, such as the one after a login, update the tiles without a message.
    if (!m_isSyncing)
        return;
    m_isSyncing = false;
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(QStringLiteral("同步完成"));
}

void HDNetCollectionViewController::setHDCollectiListData()
{
    if (!m_grid)
        return;
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    const auto files = controller->ListInfoDict();
    auto tile = [&files](const QString& name) {
        // The count is the number of songs filed under the name; a name with no entry yet gives 0,
        // as does a null name.
        return NetCollectionItemInfo{name, name.isNull() ? 0 : int(files.value(name).size())};
    };
    // Stays hidden unless the last branch below finds items to show, so neither the loading tip
    // nor the empty view has a grid behind it.
    m_grid->setHidden(true);
    m_items.clear();
    if (isLoginSucceed) {
        const auto defaults = controller->DefaultList();
        // Only the first default list is shown. With it at tile 0, own list k sits at tile k + 1,
        // which the rename and delete handlers count on.
        if (!defaults.isEmpty())
            m_items.append(tile(defaults.first().listName));
        for (const CloudListInfo& list : controller->CustomList())
            m_items.append(tile(list.listName));
    }
    m_grid->removeAllCellInfo();
    m_grid->beginAddCellInfo();
    m_grid->addCellInfos(m_items);
    m_grid->endAddCellInfo();
    // The view from an earlier build goes in every case; a new one is made below only if there is
    // still nothing to show.
    delete m_noMusic;
    // While the login's sync is still bringing the lists the page says that it loads, not that
    // there are none (the hub's cell counts the default list meanwhile).
    m_awaitingLists = m_items.isEmpty() && isLoginSucceed && controller->awaitingLists();
    if (m_awaitingLists) {
        if (!m_loadingTip)
            showTipsView();
    } else if (m_items.isEmpty()) {
        m_noMusic = new HDLocalPlayListNoMusicView(
            HDLocalPlayListNoMusicView::frameOnPage(emptyFrame(MubixHDRootViewController::isScreenPortrait()), view()),
            0);
        view()->addSubview(m_noMusic);
    } else {
        m_grid->setHidden(false);
    }
    // Runs before the flag is set at the end of this method, so the build that completes the song
    // data still sends its requests.
    if (!netCollectionListMusicIsPlayed && isLoginSucceed)
        requestCovers();
    const QPointer<HDNetCollectionViewController> self = this;
    platform::performOnMain([self] {
        // Checks the state when the task runs, not when it was queued, so a tip that a newer build
        // still needs is kept.
        if (self && !self->m_awaitingLists)
            self->removeTips();
    });
    m_head->sizeLabel()->setText(capacityText());
    // The covers are asked for once after a login, by a build that sees the songs of every list
    // it shows: a build made before the login's sync brought a list's songs has none to ask with,
    // and using up the one ask there would leave that list without a cover.
    const bool songsOfEveryListKnown = std::all_of(m_items.cbegin(), m_items.cend(), [&files](const auto& item) {
        // For example, with lists A and B shown but songs known only for A, this is false and the
        // next build asks again. A list without a title has no cover to wait for and doesn't hold
        // the flag back.
        return item.localItemTitle.isNull() || files.contains(item.localItemTitle);
    });
    if (songsOfEveryListKnown)
        netCollectionListMusicIsPlayed = true;
}

void HDNetCollectionViewController::requestCovers()
{
    const auto files = CloudMusicMenguData::CloudMusicMenu()->ListInfoDict();
    auto* store = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    for (const NetCollectionItemInfo& item : std::as_const(m_items)) {
        // Skips lists that can't give a cover and those the store already has a record for, so
        // repeated builds don't ask again for the same one.
        if (item.localItemSongsCount <= 0 || item.localItemTitle.isNull() || store->listPicisHave(item.localItemTitle))
            continue;
        const auto list = files.value(item.localItemTitle);
        if (list.isEmpty())
            continue;
        // The list's first song stands for the whole list: its picture becomes the cover.
        const SongInfoPtr song = CloudSongMaker::songOf(list.first());
        const QString title = item.localItemTitle;
        // The task holds copies of the song and title and nothing of the page, so it can outlive
        // it. The store passes the request back to the main thread itself.
        OperationQueue::dispatchGlobal([song, title] {
            HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->loadNetCollectionListItemImage(song, title);
        });
    }
}

QString HDNetCollectionViewController::capacityText() const
{
    const NetUserInfo user = UserOpBLL::shareUserInfo();
    // Logged out there is no account to measure, so the label is left blank.
    if (!user.isLogin())
        return {};
    const int used = int(CloudMusicMenguData::CloudMusicMenu()->usedCount());
    const qint32 capacity = user.userCloudCount();
    if (capacity == -1)
        return QStringLiteral("云存储空间：%1首/无限首").arg(used);
    return QStringLiteral("云存储空间：%1首/%2首").arg(used).arg(capacity);
}

void HDNetCollectionViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button*, int type)
{
    const int count = m_bars->Count();
    switch (type) {
    case Edit:
        // Steps to the next bar and wraps round: with two bars, index 0 goes to (0 + 1) % 2 = 1.
        m_bars->ShowHeadViewWithIndex((m_bars->CurrentIndex() + 1) % count);
        m_grid->setEditStation(true);
        break;
    case Done:
        // Steps back; adding count first keeps the value from going negative. From index 1 of two
        // bars, (2 + 1 - 1) % 2 = 0.
        m_bars->ShowHeadViewWithIndex((count + m_bars->CurrentIndex() - 1) % count);
        m_grid->setEditStation(false);
        break;
    case Sync:
        if (!isLoginSucceed)
            return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotLogin();
        // Set before the sync starts, so that the refresh notice it leads to finds the flag and
        // reports the end.
        m_isSyncing = true;
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNetCollectionSyIng();
        CloudMusicMenguData::CloudMusicMenu()->listLMVersion(CloudMusicMenguData::CloudMusicMenu()->userID());
        break;
    case NewList:
        if (!isLoginSucceed)
            return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotLogin();
        // A new list has no place among the own lists yet, hence -1.
        showNameDialog(AlertForCreateItem::Create, -1, QStringLiteral("新建列表"));
        break;
    default:
        break;
    }
}

void HDNetCollectionViewController::showNameDialog(int mode, int ownIndex, const QString& title)
{
    // Replaces and destroys an earlier dialog. Mode, list type and index are all set before it is
    // shown.
    m_nameDialog = std::make_unique<AlertForCreateItem>(title);
    m_nameDialog->setCloudListInfoItemIndex(ownIndex);
    m_nameDialog->setAlertForListType(AlertForCreateItem::CloudList);
    m_nameDialog->setHeadTagAddImageView(mode);
    m_nameDialog->showCreateAlerView();
}

void HDNetCollectionViewController::returnNextViewItemTag(int index)
{
    // The flag blocks a second tap while the first page is still coming in, which would push two
    // pages. It is set again when this page reappears.
    if (!m_isEnterNextView || index < 0 || index >= m_items.size())
        return;
    m_isEnterNextView = false;
    // Also ends the cover requests, since later builds skip them once this is set.
    netCollectionListMusicIsPlayed = true;
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    const auto defaults = controller->DefaultList();
    const auto own = controller->CustomList();
    // Tells the cloud data which list is open before its page is made: tile 0 selects the default
    // list, and tile 3 selects own[2].
    if (index == 0 && !defaults.isEmpty())
        controller->setListID(defaults.first().listName);
    else if (index >= 1 && index - 1 < own.size())
        controller->setListID(own[index - 1].listName);
    auto page = std::make_shared<HDnetCollectionPlaylistView>(m_items[index].localItemTitle);
    if (pusher())
        pusher()(page);
    else if (AppDelegate::App() && AppDelegate::App()->rootViewController())
        AppDelegate::App()->rootViewController()->pushViewController(page, true);
}

void HDNetCollectionViewController::returnRenameItemTag(int index)
{
    // Tile 0, the default list, can't be renamed. The dialog gets an index into the own lists, so
    // tile 2 passes 1.
    if (index < 1 || index >= m_items.size())
        return;
    showNameDialog(AlertForCreateItem::Rename, index - 1, m_items[index].localItemTitle);
}

void HDNetCollectionViewController::returnDelectItemTag(int index)
{
    if (index < 1 || index >= m_items.size())
        return;
    // Kept for doDelectAlertViewOkBtn, which is called later and gets no index.
    m_delectItemTag = index;
    m_delectAlert = std::make_unique<HDdelectAlertView>(m_items[index].localItemTitle);
    m_delectAlert->setDelegate(this);
    m_delectAlert->showHdDelectAlerView();
}

void HDNetCollectionViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    const int k = m_delectItemTag - 1;
    const auto own = CloudMusicMenguData::CloudMusicMenu()->CustomList();
    // The own lists are read anew on OK and may have shrunk while the dialog was open, so the
    // stored index is checked again.
    if (k < 0 || k >= own.size())
        return;
    // own is a local copy, so own[k] still names the deleted list in the next call, which drops
    // its cover record.
    CloudMusicMenguData::CloudMusicMenu()->delectNetCloctionList(own[k].listName);
    HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->delectNetCollectionListItem(own[k].listName);
    m_delectAlert->hideHdDelectAlerView();
    // Tells other observers that the lists have changed; this page doesn't listen for this name
    // itself.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_refreshLocalPlayList"));
}

void HDNetCollectionViewController::doDelectAlertViewCancelBtn(ui::Button*)
{
    if (m_delectAlert)
        m_delectAlert->hideHdDelectAlerView();
}
