/*
 * Shows the user's own play lists as a grid and lets them be created, renamed, deleted and opened.
 * Every refill goes through setHDCollectiListData, which reads the lists into m_lists, hands them
 * to the grid or shows a placeholder, and then asks for covers on workers. The grid reports taps
 * as indices into m_lists, so each handler checks the range first. Notices from elsewhere are
 * queued to the application's thread before they touch the page. A bar with two states switches
 * the grid in and out of edit mode.
 */
#include "screens/local/HDMyLocalCollectionViewController.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/Clock.h"
#include "platform/HandedOff.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/AlertForCreateItem.h"
#include "screens/local/HDCollectionSimpleTableView.h"
#include "screens/local/HDMyLocalPlayListViewController.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalScreensLog.h"
#include "screens/local/LocalTips.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/ScreenInfo.h"
#include "settings/OperationQueue.h"
#include "ui/Label.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// The bars are given these types for their buttons, and PageHeadViewTypeButtonTouhcUpInside
// switches on the same values.
enum HeadType { Edit = 5, NewList = 7, Finish = 8 };

// Frames by orientation; W and H are the screen's sides in portrait (768 x 1024).
QRectF gridFrame(bool portrait)
{
    // That is 563 x 799 in portrait and 769 x 543 in landscape. The top of 110 is where the head
    // bar ends (60 + 50).
    return portrait ? QRectF(0, 110, 768 - 205, 1024 - 225) : QRectF(0, 110, 1024 - 255, 768 - 225);
}

// One point lower and one point less high than the grid, so both end at the same bottom: 909 in
// portrait, 653 in landscape.
QRectF placeholderFrame(bool portrait)
{
    return portrait ? QRectF(0, 111, 768 - 195, 1024 - 226) : QRectF(0, 111, 1024 - 195, 768 - 226);
}

} // namespace

// Shared by all instances: once true, requestCovers asks for no further covers.
std::atomic<bool> HDMyLocalCollectionViewController::localCollectionListMusicIsPlayed{false};

HDMyLocalCollectionViewController::HDMyLocalCollectionViewController(const QString& title)
    : MubixHDViewController(title)
{
    const bool portrait = ScreenInfo::isPortrait();
    ui::View* v = view();
    v->setFrame(portrait ? QRectF(130, 0, 768 - 205, 1024 - 225) : QRectF(180, 0, 1024 - 255, 768 - 225));
    m_head = new CollectionListHeadView(QRectF(0, 0, v->width(), 62));
    m_head->collectionTitelLable()->setText(title);
    v->addSubview(m_head);
    // The grid keeps its frame when the hub gives the page its own (only a turn of the screen moves
    // it): grown with the page, it ran past the page's bottom and its last row never came into view.
    m_grid = new HDCollectionSimpleTableView(gridFrame(portrait));
    m_grid->setRowItemNumber(portrait ? 3 : 4);
    m_grid->setControlDelegate(this);
    v->addSubview(m_grid);
    m_loadingTip = LocalTips::addLoadingTip(v);
    QPointer<HDMyLocalCollectionViewController> self(this);
    // The first fill waits while the loading tip shows. The call's id is kept so that the
    // destructor can cancel it, and is set to 0 once the call runs so that a spent call is not
    // cancelled.
    m_firstLoad = platform::Clock::shared()->schedule(kFirstLoadDelayMs, this, [self] {
        if (self) {
            self->m_firstLoad = 0;
            self->setHDCollectiListData();
        }
    });
    buildHeadBars();
}

HDMyLocalCollectionViewController::~HDMyLocalCollectionViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_firstLoad)
        platform::Clock::shared()->cancel(m_firstLoad);
}

void HDMyLocalCollectionViewController::viewDidLoad()
{
    view()->setBackgroundColor(QColor(0xf8, 0xf6, 0xef));
    const auto center = platform::NotificationCenter::defaultCenter();
    QPointer<HDMyLocalCollectionViewController> self(this);
    // Wraps a method for use as an observer. The call is queued to the application object, which
    // outlives the page, and the QPointer is tested only when the call runs, so a page destroyed
    // in between is skipped. Queuing also lets the code that posted the notice finish before the
    // page changes.
    const auto queued = [self](void (HDMyLocalCollectionViewController::*step)()) {
        return [self, step](const QString&, const QVariantMap&) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([self, step] {
                                          if (self)
                                              (self.data()->*step)();
                                      }),
                                      Qt::QueuedConnection);
        };
    };
    center->addObserver(QStringLiteral("nofication_for_refreshLocalPlayList"), this,
                        queued(&HDMyLocalCollectionViewController::setHDCollectiListData));
    // Only the grid is refreshed here; the lists are not read again.
    center->addObserver(QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"), this,
                        [self](const QString&, const QVariantMap&) {
                            QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([self] {
                                                          if (self && self->m_grid)
                                                              self->m_grid->refreshNow();
                                                      }),
                                                      Qt::QueuedConnection);
                        });
    // Covers are kept under the list's title, so a rename has to reach the loader too. The page
    // itself is not needed and is not captured.
    center->addObserver(QStringLiteral("LocalColletionItemRenameNotify"), this,
                        [](const QString&, const QVariantMap& info) {
                            if (auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance())
                                loader->reNameCollectionListItem(info.value(QStringLiteral("oldName")).toString(),
                                                                 info.value(QStringLiteral("newName")).toString());
                        });
    center->addObserver(QStringLiteral("push_view_need_skip"), this,
                        queued(&HDMyLocalCollectionViewController::hideOverlays));
}

void HDMyLocalCollectionViewController::buildHeadBars()
{
    ui::View* v = view();
    m_phmv = new PageHeadManagerView(QRectF(0, 60, v->width(), 50));
    m_phmv->setAutoresizingMask(ui::View::FlexibleWidth);
    m_normal = new PageHeadView();
    m_normal->AddLeftButtonWithType(Edit);
    m_normal->AddRightButtonWithType(NewList);
    m_edit = new PageHeadView();
    m_edit->AddRightButtonWithType(Finish);
    for (PageHeadView* bar : {m_normal.data(), m_edit.data()}) {
        bar->setDelegate(this);
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
    m_phmv->SetSpaceStyle(ScreenInfo::isPortrait() ? 1 : 0);
    // The order fixes the indices: the normal bar is 0 and the edit bar is 1. topViewWillSwitch
    // relies on 0 being the normal one.
    m_phmv->AddPageHeadView(m_normal);
    m_phmv->AddPageHeadView(m_edit);
    v->addSubview(m_phmv);
}

// Reads everything anew on each call. m_lists and the grid must be refilled together, because the
// grid's indices are looked up in m_lists. The grid is hidden first and comes back only if there
// are lists.
void HDMyLocalCollectionViewController::setHDCollectiListData()
{
    m_grid->setHidden(true);
    m_lists = LocalItemInfo::ownLists();
    m_grid->removeAllCellInfo();
    m_grid->beginAddCellInfo();
    if (!m_lists.isEmpty())
        m_grid->addCellInfos(m_lists);
    m_grid->endAddCellInfo();
    if (m_lists.isEmpty()) {
        // An earlier placeholder is replaced, not kept, so that its frame is worked out for the
        // present orientation.
        if (m_noMusic) {
            m_noMusic->removeFromSuperview();
            m_noMusic->deleteLater();
        }
        m_noMusic = new HDLocalPlayListNoMusicView(
            HDLocalPlayListNoMusicView::frameOnPage(placeholderFrame(ScreenInfo::isPortrait()), view()), 0);
        m_noMusic->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                       | ui::View::FlexibleBottomMargin);
        view()->addSubview(m_noMusic);
    } else {
        m_grid->setHidden(false);
        if (m_noMusic) {
            m_noMusic->removeFromSuperview();
            m_noMusic->deleteLater();
            m_noMusic = nullptr;
        }
    }
    requestCovers();
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        m_loadingTip->deleteLater();
    }
}

void HDMyLocalCollectionViewController::requestCovers()
{
    auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
    if (!loader)
        return;
    for (const LocalItemInfo& item : std::as_const(m_lists)) {
        if (localCollectionListMusicIsPlayed)
            return;
        // Skips lists with no songs, no title or a cover already there, so repeated refills do not
        // load the same picture again.
        if (item.localItemSongsCount <= 0 || item.localItemTitle.isEmpty()
            || loader->listPicisHave(item.localItemTitle))
            continue;
        const auto rows = ManageMusicPlayList::findMusicListInfoByListName(item.localItemTitle);
        if (rows.isEmpty())
            continue;
        // The list's first song supplies the cover. The worker gets its own SongInfo and its own
        // copy of the title, since m_lists may be refilled while it runs.
        auto song = std::make_shared<SongInfo>();
        song->copyFromManageAllMusic(rows.first().get());
        const QString title = item.localItemTitle;
        OperationQueue::dispatchGlobal([song, title] {
            if (auto* l = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance())
                l->loadCollectionListItemImage(song, title);
        });
    }
}

void HDMyLocalCollectionViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button*, int type)
{
    switch (type) {
    case Edit:
        // Steps to the next bar and wraps round: with two bars, (0 + 1) % 2 = 1.
        m_phmv->ShowHeadViewWithIndex((m_phmv->CurrentIndex() + 1) % m_phmv->Count());
        m_grid->setEditStation(true);
        break;
    case NewList: openNameDialog(QStringLiteral("新建列表"), AlertForCreateItem::Create); break;
    case Finish:
        // Steps back. Count is added before the 1 is taken off so that the value cannot go
        // negative: from bar 1, (2 + 1 - 1) % 2 = 0.
        m_phmv->ShowHeadViewWithIndex((m_phmv->Count() + m_phmv->CurrentIndex() - 1) % m_phmv->Count());
        m_grid->setEditStation(false);
        break;
    default: break;
    }
}

// Serves both uses: a new list starts with a fixed title, a rename with the list's present one,
// and mode tells the dialog which it is. Assigning m_nameDialog destroys the dialog opened before.
void HDMyLocalCollectionViewController::openNameDialog(const QString& title, int mode)
{
    m_nameDialog = std::make_unique<AlertForCreateItem>(title);
    m_nameDialog->setAlertForListType(AlertForCreateItem::LocalList);
    m_nameDialog->setHeadTagAddImageView(mode);
    m_nameDialog->showCreateAlerView();
}

void HDMyLocalCollectionViewController::returnDelectItemTag(int index)
{
    if (index < 0 || index >= m_lists.size())
        return;
    m_deleteAlert.reset();
    // The confirmation's answer carries only the button, so the index is remembered here for
    // doDelectAlertViewOkBtn.
    m_delectItemTag = index;
    m_deleteAlert = std::make_unique<HDdelectAlertView>(m_lists.at(index).localItemTitle);
    m_deleteAlert->setDelegate(this);
    m_deleteAlert->showHdDelectAlerView();
}

void HDMyLocalCollectionViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    if (m_delectItemTag >= 0 && m_delectItemTag < m_lists.size()) {
        // The name is copied because the refill below replaces m_lists. If the delete fails, a tip
        // says so and the refill still follows, so the grid shows what is really stored.
        const QString name = m_lists.at(m_delectItemTag).localItemTitle;
        if (auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance())
            loader->delectCollectionListItem(name);
        if (!ManageMusicPlayList::DeleteMusicListByName(name)) {
            qCWarning(lcLocalScreens) << "the list" << name << "was not deleted";
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(LocalTips::kListNotDeleted);
        }
        MyMusicData::setmubixmusicList();
        setHDCollectiListData();
    }
    if (m_deleteAlert)
        m_deleteAlert->hideHdDelectAlerView();
    // This page observes the notice as well, so its grid is filled once more when the queued call
    // runs.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_refreshLocalPlayList"));
}

void HDMyLocalCollectionViewController::doDelectAlertViewCancelBtn(ui::Button*)
{
    if (m_deleteAlert)
        m_deleteAlert->hideHdDelectAlerView();
}

void HDMyLocalCollectionViewController::returnRenameItemTag(int index)
{
    if (index >= 0 && index < m_lists.size())
        openNameDialog(m_lists.at(index).localItemTitle, AlertForCreateItem::Rename);
}

// m_isEnterNextView is a latch: opening a list clears it and topViewWillAppear sets it again, so a
// second quick tap cannot push a second page.
void HDMyLocalCollectionViewController::returnNextViewItemTag(int index)
{
    if (!m_isEnterNextView || index < 0 || index >= m_lists.size())
        return;
    m_isEnterNextView = false;
    localCollectionListMusicIsPlayed = true;
    LocalScreenHooks::push(std::make_shared<HDMyLocalPlayListViewController>(m_lists.at(index).localItemTitle));
}

// Runs on "push_view_need_skip". Both dialogs are only hidden; the objects stay until they are
// replaced or the page goes.
void HDMyLocalCollectionViewController::hideOverlays()
{
    if (m_deleteAlert)
        m_deleteAlert->hideHdDelectAlerView();
    if (m_nameDialog)
        m_nameDialog->hideAlertForCreaterItem();
}

void HDMyLocalCollectionViewController::topViewWillAppear()
{
    // The lists may have changed while another page was on top, so they are read again before rows
    // can be opened.
    setHDCollectiListData();
    m_isEnterNextView = true;
}

void HDMyLocalCollectionViewController::topViewWillSwitch()
{
    // The grid's edit state and the bar have to change together, as in the Edit and Finish cases;
    // otherwise the page would come back with the wrong button for its state.
    m_grid->setEditStation(false);
    m_phmv->ShowHeadViewWithIndex(0);
}

void HDMyLocalCollectionViewController::relayoutPortrait() { relayout(true); }

void HDMyLocalCollectionViewController::relayoutLanscape() { relayout(false); }

// Brings the bars and the grid to the new orientation. The placeholder is not touched here: its
// flexible margins move it until the next refill builds a new one.
void HDMyLocalCollectionViewController::relayout(bool portrait)
{
    m_phmv->SetSpaceStyle(portrait ? 1 : 0);
    for (PageHeadView* bar : {m_normal.data(), m_edit.data()}) {
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
    m_grid->setRowItemNumber(portrait ? 3 : 4);
    m_grid->setMXFrame(gridFrame(portrait));
}
