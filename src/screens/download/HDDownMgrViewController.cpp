/*
 * Runs the download page: it builds the table and two button bars, fills the table from the
 * download manager and keeps it current from download notices. Notices that can change which tasks
 * are listed reload both lists, while the others touch only the cells concerned. The edit bar acts
 * on the tasks marked in the table, and deletion goes through a confirmation that works on copies
 * of the marks. Finished downloads are then deleted on a worker thread, which hands the reload
 * back to the main thread; unfinished ones are deleted directly.
 */
#include "screens/download/HDDownMgrViewController.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "download/DownloadLog.h"
#include "download/DownloadMgr.h"
#include "download/DownloadNotice.h"
#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownLoadCell.h"
#include "screens/download/HDDownMgrTableView.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalSongDeletion.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/PushSkip.h"
#include "settings/OperationQueue.h"
#include "ui/Label.h"

namespace {

// The finished downloads leave the manager, which posts no notice per task meanwhile; then
// their songs are deleted everywhere a local song is referred to, the hub recounts and the page
// reloads. On the deleting worker thread.
void deleteFinishedDownloads(const QList<DownTaskPtr>& tasks, const std::function<void()>& reload)
{
    const auto mgr = DownloadMgr::downloadMgr();
    mgr->setIsDeletingDowningTask(true);
    mgr->deleteFinishDownTasks(tasks);
    // The songs are read from the caller's list of tasks, which still holds them after the manager
    // has dropped its own.
    QList<SongInfoPtr> songs;
    for (const DownTaskPtr& t : tasks) {
        HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance()->delectCollectionListItemWithMusicName(
            t->songInfo()->musictitle());
        songs.append(t->songInfo());
    }
    const auto center = platform::NotificationCenter::defaultCenter();
    center->post(QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"));
    MXCommonTools::deleteLocalSongInfoArray(songs);
    LocalSongDeletion::batchLocalFileDeleteProc(songs, LocalSongDeletion::Origin::DownloadManager);
    mgr->setIsDeletingDowningTask(false);
    center->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
    // The table may be used on the main thread only, so the worker does not run the reload itself.
    if (!tasks.isEmpty())
        platform::performOnMain(reload, true);
}

} // namespace

// The notices are observed from construction on, before viewDidLoad() has built the table and the
// bars. What they call therefore has to cope with views that are still null.
HDDownMgrViewController::HDDownMgrViewController(const QString& title)
    : m_title(title)
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, this, [this](const QString&, const QVariantMap& info) { downNotification(info); });
    PushSkip::observe(this, [this] { receivePushNotificationNeedSkip(); });
}

// A push message is about to open another page: the confirmation and the sheet leave at once.
void HDDownMgrViewController::receivePushNotificationNeedSkip()
{
    if (m_confirm)
        m_confirm->hideHdDelectAlerView();
    if (m_addSheet)
        m_addSheet->removeFromSuperview();
}

// The observer is bound to this object and the confirmation points back to it as delegate, so both
// ties are cut before the members go.
HDDownMgrViewController::~HDDownMgrViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_confirm)
        m_confirm->setDelegate(nullptr);
}

void HDDownMgrViewController::viewDidLoad()
{
    ui::View* page = view();
    page->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    const qreal W = page->width();
    const qreal H = page->height();
    // The height is kept from going negative when the page is shorter than the table's top offset.
    m_table = new HDDownMgrTableView(QRectF(0, kTableY, W, qMax<qreal>(0, H - kTableY)));
    m_table->setDelegate(this);
    m_table->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_table->setBackgroundColor(Qt::transparent);
    page->addSubview(m_table);
    m_head = new CollectionListHeadView(QRectF(0, 0, W, 62));
    m_head->setAutoresizingMask(ui::View::FlexibleWidth);
    if (ui::Label* title = m_head->collectionTitelLable())
        title->setText(m_title);
    page->addSubview(m_head);
    addHeadView();
    loadData();
}

// Builds the bars once; a second call returns at the first check. The order of adding them fixes
// their index: 0 is the normal bar and 1 the edit bar, which the ShowHeadViewWithIndex() calls
// elsewhere rely on.
void HDDownMgrViewController::addHeadView()
{
    if (m_phmV)
        return;
    ui::View* page = view();
    m_phmV = new PageHeadManagerView(QRectF(0, kSwitcherY, page->width(), 50));
    m_phmV->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleBottomMargin);
    m_normal = new PageHeadView(QRectF(0, 0, page->width(), 50));
    m_normal->setDelegate(this);
    m_normal->AddLeftButtonWithType(Edit);
    m_normal->AddRightButtonWithType(PauseAll);
    m_normal->AddRightButtonWithType(StartAll);
    m_edit = new PageHeadView(QRectF(0, 0, page->width(), 50));
    m_edit->setDelegate(this);
    m_edit->AddLeftButtonWithType(SelectAll);
    for (int type : {Cancel, Delete, Separator, AddToList, Separator, PlayLater})
        m_edit->AddRightButtonWithType(type);
    // Comes after the buttons have been added, so that the layout pass covers them.
    setHeadViewPoints();
    m_phmV->AddPageHeadView(m_normal);
    m_phmV->AddPageHeadView(m_edit);
    page->addSubview(m_phmV);
}

void HDDownMgrViewController::setHeadViewPoints()
{
    // A change of orientation can ask for this before the bars exist, so a missing bar is skipped.
    for (PageHeadView* bar : {m_edit.data(), m_normal.data()}) {
        if (!bar)
            continue;
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
}

void HDDownMgrViewController::relayoutPortrait() { setHeadViewPoints(); }

void HDDownMgrViewController::relayoutLanscape() { setHeadViewPoints(); }

// The object is a variant; one that holds something other than a song gives a null pointer here
// and the answer false.
bool HDDownMgrViewController::isIpodMusicInfo(const CellInfo::Object& object)
{
    const auto* song = std::get_if<SongInfoPtr>(&object);
    return song && HDLocalMusicListViewController::isIpodMusicInfo(*song);
}

// Takes both lists from the manager before the single refresh, so the table is not drawn with one
// new list and one old. Called before the view is built, it does nothing.
void HDDownMgrViewController::loadData()
{
    if (!m_table)
        return;
    const auto mgr = DownloadMgr::downloadMgr();
    m_table->setDownList(mgr->allDownTask());
    m_table->setFinishList(mgr->finishDownTask());
    m_table->refreshNow();
}

// Leaves edit mode when the page is switched away: the normal bar returns, the marks go and the
// select-all button is reset. Each view is checked, as the page may not have been built yet.
void HDDownMgrViewController::topViewWillSwitch()
{
    if (m_edit)
        if (ui::Button* all = m_edit->getButtonWithType(SelectAll))
            all->setSelected(false);
    if (m_phmV)
        m_phmV->ShowHeadViewWithIndex(0);
    if (m_table) {
        m_table->endEdit();
        m_table->selectAll(false);
    }
}

// Steps back to the previous bar, wrapping round: with 2 bars, index 1 gives (1 + 2 - 1) % 2 = 0,
// but index 0 would give 1. It therefore suits only calls made while the edit bar is showing.
// Adding the count keeps the value from going negative, and the check avoids a remainder by zero.
// The marks are lost, so they must be read beforehand.
void HDDownMgrViewController::resetHeadViewStation()
{
    const int count = m_phmV->Count();
    if (count > 0)
        m_phmV->ShowHeadViewWithIndex((m_phmV->CurrentIndex() + count - 1) % count);
    m_table->endEdit();
    m_table->selectAll(false);
}

QList<SongInfoPtr> HDDownMgrViewController::selectedSongs() const
{
    QList<SongInfoPtr> songs;
    for (const DownTaskPtr& t : m_table->allSelectItem())
        songs.append(t->songInfo());
    return songs;
}

void HDDownMgrViewController::showEmptyTip()
{
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
}

void HDDownMgrViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button*, int type)
{
    const auto mgr = DownloadMgr::downloadMgr();
    ui::Button* all = bar ? bar->getButtonWithType(SelectAll) : nullptr;
    // Taken before the switch, so it describes the marks as they were at the click. The select-all
    // case changes them and asks the table again.
    const bool empty = m_table->allSelectItem().isEmpty();
    switch (type) {
    case SelectAll:
        m_table->selectAllOrUnselect();
        // Follows what is now marked, so the button stays off when the lists are empty and there
        // was nothing to select.
        if (all)
            all->setSelected(!m_table->allSelectItem().isEmpty());
        return;
    case PlayLater:
    case AddToList:
    case Delete:
        if (empty) {
            showEmptyTip();
            return;
        }
        if (type == PlayLater) {
            MXCommonTools::playQueueLater(selectedSongs());
        } else if (type == AddToList) {
            // The sheet is remembered so that a push message can remove it.
            m_addSheet = LocalScreenHooks::showAddToListSheet(selectedSongs());
        } else if (type == Delete) {
            // Returns as soon as the question is on screen. The reset below then clears the marks
            // while the user is still deciding, which is why deleteConfirm() stores its own
            // copies. Cancelling the question does not bring edit mode back.
            deleteConfirm();
        }
        if (all)
            all->setSelected(false);
        resetHeadViewStation();
        return;
    case Cancel:
        m_phmV->ShowHeadViewWithIndex(0);
        if (all)
            all->setSelected(false);
        m_table->endEdit();
        m_table->refreshNow();
        return;
    case Edit:
        m_phmV->ShowHeadViewWithIndex(1);
        m_table->beginEdit();
        m_table->refreshNow();
        return;
    case StartAll:
        mgr->startAllDownTask();
        m_table->refreshNow();
        return;
    case PauseAll:
        mgr->pauseAllDownTask();
        m_table->refreshNow();
        return;
    default: return;
    }
}

// --- Notices ---

void HDDownMgrViewController::downNotification(const QVariantMap& info)
{
    if (!m_table)
        return;
    switch (DownloadNotice::reason(info)) {
    case DownloadNotice::SingleQueued:
    case DownloadNotice::Finished:
    case DownloadNotice::FinishedKnown:
    case DownloadNotice::BatchEnded: loadData(); return;
    case DownloadNotice::Failed:
        if (HDDownLoadCell* cell = m_table->getDownCellWithDownTask(DownloadNotice::task(info)))
            cell->setDownloadState(3);
        return;
    // This notice is matched by its song instead of a task, and only among the visible rows. As
    // with a failure, no status refresh follows, so the failed state set here is not overwritten
    // from the task.
    case DownloadNotice::NoURL:
        if (HDDownLoadCell* cell = m_table->GetVisibleCellForSonginfo(DownloadNotice::song(info)))
            cell->setDownloadState(3);
        return;
    case DownloadNotice::Progress: {
        const DownTaskPtr task = DownloadNotice::task(info);
        HDDownLoadCell* cell = m_table->getDownCellWithDownTask(task);
        // Also guards the use of the task further down, since a cell is found only for a task in
        // the unfinished list.
        if (!cell)
            return;
        // A row shown as waiting keeps that state when progress arrives and only its size changes.
        // Other rows are set to downloading, after which the refresh puts the tasks' actual
        // statuses on the visible rows.
        if (cell->getDownState() != 1) {
            cell->setDownloadState(4);
            m_table->refreshStatusForVisibleCells();
        }
        cell->setHasDownSize(float(task->downDataLen / DownloadScreens::kBytesPerMB));
        return;
    }
    case DownloadNotice::Paused:
        if (HDDownLoadCell* cell = m_table->getDownCellWithDownTask(DownloadNotice::task(info)))
            cell->setDownloadState(2);
        m_table->refreshStatusForVisibleCells();
        return;
    case DownloadNotice::Started: {
        const DownTaskPtr task = DownloadNotice::task(info);
        if (HDDownLoadCell* cell = m_table->getDownCellWithDownTask(task)) {
            cell->setDownloadState(4);
            cell->setHasDownSize(float(task->downDataLen / DownloadScreens::kBytesPerMB));
        }
        // Covers the other visible rows too, in case their tasks changed status along with this
        // one.
        m_table->refreshStatusForVisibleCells();
        return;
    }
    default: return;
    }
}

// --- Rows ---

void HDDownMgrViewController::selectTask(const DownTaskPtr& task) { DownloadMgr::downloadMgr()->startOrPauseDownTask(task); }

// No reload is needed here: the table has already taken the task out of its own list and refreshes
// once this returns.
void HDDownMgrViewController::deleteDownLoadSong(const DownTaskPtr& task) { DownloadMgr::downloadMgr()->deleteDownTask(task); }

void HDDownMgrViewController::deleteDownLoadSongs(const QList<DownTaskPtr>& tasks)
{
    DownloadMgr::downloadMgr()->deleteDownTaskArray(tasks);
}

// Touches the button only when a tap completes or breaks the full selection. With 3 tasks, marking
// the first two changes nothing, marking the third turns it on, and unmarking one turns it off.
void HDDownMgrViewController::didSelectOrUnselect(bool marked, int)
{
    ui::Button* all = m_edit ? m_edit->getButtonWithType(SelectAll) : nullptr;
    if (!all)
        return;
    if (marked && m_table->isSelectAll())
        all->setSelected(true);
    else if (!marked && !m_table->isSelectAll())
        all->setSelected(false);
}

// --- Deletion ---

void HDDownMgrViewController::deleteConfirm()
{
    const QList<DownTaskPtr> marked = m_table->allSelectItem();
    if (marked.isEmpty())
        return;
    // A single song is named in the question; for more, only their number is given.
    const QString title = marked.size() == 1
        ? QStringLiteral("确定删除“%1”歌曲？").arg(marked.first()->songInfo()->musictitle())
        : QStringLiteral("确定删除选择的%1首歌曲吗？").arg(marked.size());
    // The two groups are stored apart because they are deleted in different ways, and as copies
    // because the caller clears the table's marks right after this.
    m_delSongs = m_table->allSelectItem_AlreadyDownLoad();
    m_delSongsForDownloading = m_table->allSelectItem_DownLoad();
    // An earlier confirmation is detached before it is replaced, so it can no longer call back
    // into this page.
    if (m_confirm)
        m_confirm->setDelegate(nullptr);
    m_confirm = std::make_unique<HDdelectAlertView>(title);
    m_confirm->setDelegate(this);
    m_confirm->setDelectAlertTitle(title);
    m_confirm->showHdDelectAlerView();
}

void HDDownMgrViewController::doDelectAlertViewCancelBtn(ui::Button*)
{
    if (m_confirm)
        m_confirm->hideHdDelectAlerView();
}

void HDDownMgrViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    if (m_confirm)
        m_confirm->hideHdDelectAlerView();
    if (!m_delSongs.isEmpty()) {
        // The page may be gone before the worker finishes, so the reload goes through a guarded
        // pointer, checked on the main thread. The tasks are captured by value, so a later
        // confirmation that refills m_delSongs does not affect this run.
        QPointer<HDDownMgrViewController> self(this);
        OperationQueue::dispatchGlobal([tasks = m_delSongs, self] {
            deleteFinishedDownloads(tasks, [self] {
                if (self)
                    self->loadData();
            });
        });
    }
    if (!m_delSongsForDownloading.isEmpty()) {
        DownloadMgr::downloadMgr()->deleteDownTaskArray(m_delSongsForDownloading);
        // Shows the unfinished tasks gone without waiting for the worker. When both groups were
        // marked the table loads twice, now and again after the finished songs are deleted.
        loadData();
        m_delSongsForDownloading.clear();
    }
}
