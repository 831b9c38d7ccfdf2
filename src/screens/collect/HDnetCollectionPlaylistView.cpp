/*
 * Shows the songs of one cloud list as a page with a title, a bar of buttons and a table, and lets
 * the user play, select, queue, download, copy or remove them. The rows come from the cloud
 * controller's data for its current ListID, while edits and cover changes go by m_listTitle, so
 * both must name the same list. initView builds the views and fillContent fills the table; the
 * controller's notices call fillContent again on the main thread. Button taps from both bars
 * arrive in one handler, which acts on the selected rows and then leaves edit mode through a
 * queued call.
 */
#include "screens/collect/HDnetCollectionPlaylistView.h"

#include "cloud/CloudMusicMenguData.h"
#include "cloud/CloudSongMaker.h"
#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "library/ManageMusicPlayList.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/RandomPlayQueue.h"
#include "screens/collect/CollectLog.h"
#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/OperationQueue.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace {
// The page starts 195 from the window's left edge, as loadView places it, so its width is the
// window's less 195.
qreal pageWidth(bool portrait) { return portrait ? ui::Window::kShortSide - 195 : ui::Window::kLongSide - 195; }
QRectF tableFrame(bool portrait)
{
    // The bars end at 60 + 50 = 110, so the table starts at 111. The page is 115 shorter than the
    // window, and 115 + 111 gives the 226 taken off the height.
    return portrait ? QRectF(0, 111, ui::Window::kShortSide - 195, ui::Window::kLongSide - 226)
                    : QRectF(0, 111, ui::Window::kLongSide - 195, ui::Window::kShortSide - 226);
}

std::shared_ptr<CloudListFile> fileOf(const CellInfoPtr& row)
{
    // A row can hold other kinds of object; for those, and for a null row, the answer is null and
    // callers must check it.
    const auto* file = row ? std::get_if<std::shared_ptr<CloudListFile>>(&row->m_object()) : nullptr;
    return file ? *file : nullptr;
}

QList<SongInfoPtr> songsOfRows(const QList<CellInfoPtr>& rows)
{
    // Rows without a cloud file are skipped, so the result can be shorter than the input. Indexes
    // match between the two only while each row holds a cloud file, as fillContent ensures.
    QList<SongInfoPtr> songs;
    for (const CellInfoPtr& row : rows)
        if (const auto file = fileOf(row))
            songs.append(CloudSongMaker::songOf(*file));
    return songs;
}

void setCloudPlayListType() { g_playListType = PlayListCloud; }

// The songs of the rows chosen at the tap go to the download manager, as from every other list,
// off the main thread: those neither queued nor downloaded get the quality dialog.
void cacheRows(const QList<CellInfoPtr>& rows)
{
    // Converted before the dispatch, so the background work holds songs and not table cells.
    const QList<SongInfoPtr> songs = songsOfRows(rows);
    OperationQueue::dispatchGlobal([songs] { LocalScreenHooks::cacheSongs(songs); });
}
} // namespace

HDnetCollectionPlaylistView::HDnetCollectionPlaylistView(const QString& listTitle)
    : MubixHDViewController(listTitle)
    , m_listTitle(listTitle)
{
}

HDnetCollectionPlaylistView::~HDnetCollectionPlaylistView()
{
    // The observers were registered with this as owner, and one of them captures it directly, so
    // they must not outlive the page.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

ui::View* HDnetCollectionPlaylistView::loadView()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    return new ui::View(portrait ? QRectF(195, 0, ui::Window::kShortSide - 195, ui::Window::kLongSide - 115)
                                 : QRectF(195, 0, ui::Window::kLongSide - 195, ui::Window::kShortSide - 115));
}

void HDnetCollectionPlaylistView::viewDidLoad()
{
    // Tells what the next tap on the select-all button will do: true selects all rows, false
    // clears them.
    m_isSelectAll = true;
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    registerNotifications();
    // Centred on the page: at a width of 600, the 200 wide tip starts at 200.
    m_loadingTip = new HDTipsView(QRectF((view()->width() - 200) / 2, (view()->height() - 30) / 2, 200, 30));
    m_loadingTip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
    view()->addSubview(m_loadingTip);
    const QPointer<HDnetCollectionPlaylistView> self = this;
    // Building is put off by 100 ms. The page can be closed in that time, so the callback goes
    // through a guarded pointer.
    platform::Clock::shared()->schedule(100, this, [self] {
        if (self)
            self->initView();
    });
    platform::performOnMain([self] {
        if (self)
            delete self->m_loadingTip;
    });
}

void HDnetCollectionPlaylistView::registerNotifications()
{
    auto center = platform::NotificationCenter::defaultCenter();
    const QPointer<HDnetCollectionPlaylistView> self = this;
    // The final true makes the poster wait until the rows are rebuilt. The removal notice below
    // does not ask for that wait.
    center->addObserver(CloudMusicMenguData::kRefreshMusic, this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain(
            [self] {
                if (self)
                    self->fillContent();
            },
            true);
    });
    center->addObserver(CloudMusicMenguData::kRefreshMusicRemove, this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->refreshMuscicListViewOnMain();
        });
    });
    center->addObserver(QStringLiteral("push_view_need_skip"), this, [this](const QString&, const QVariantMap&) {
        if (m_addDialog && m_addDialog->view())
            m_addDialog->view()->removeFromSuperview();
    });
}

void HDnetCollectionPlaylistView::topViewWillAppear() { initView(); }

// Runs after loading and again at each appearance, so it deletes the earlier head and bars before
// making new ones; otherwise they would pile up on the page.
void HDnetCollectionPlaylistView::initView()
{
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    // An ID missing from the dictionary yields an empty list, so an unknown list is shown like an
    // empty one.
    const int count = int(controller->ListInfoDict().value(controller->ListID()).size());
    delete m_head;
    delete m_bars;
    addToolsHeadView();
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    if (count > 0) {
        delete m_noMusic;
        delete m_table;
        m_table = new HDEditSimpleTableView(tableFrame(portrait));
        m_table->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        m_table->setControlDelegate(this);
        // Hidden until fillContent has found rows, so that no blank table shows in the meantime.
        m_table->setHidden(true);
        view()->addSubview(m_table);
        const QPointer<HDnetCollectionPlaylistView> self = this;
        platform::Clock::shared()->schedule(100, this, [self] {
            if (self)
                self->fillContent();
        });
    } else {
        addNoMusicView();
    }
}

void HDnetCollectionPlaylistView::addToolsHeadView()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    const QRectF barsFrame(0, 60, pageWidth(portrait), 50);
    m_bars = new PageHeadManagerView(barsFrame);
    m_bars->SetSpaceStyle(portrait ? 2 : 0);
    m_normalBar = new PageHeadView(QRectF(0, 0, barsFrame.width(), 50));
    m_normalBar->AddLeftButtonWithType(Edit);
    m_normalBar->AddRightButtonWithType(PlayAll);
    m_editBar = new PageHeadView(QRectF(0, 0, barsFrame.width(), 50));
    m_editBar->AddLeftButtonWithType(SelectAll);
    for (int type : {Cancel, AddToList, Remove, Download, PlayLater})
        m_editBar->AddRightButtonWithType(type);
    // The order matters: the normal bar is added first and the edit bar second, and the page moves
    // between them by stepping the manager's index. Both report to this page, which tells buttons
    // apart by type alone.
    for (PageHeadView* bar : {m_normalBar, m_editBar}) {
        bar->setDelegate(this);
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
        m_bars->AddPageHeadView(bar);
    }
    m_head = new CollectionListHeadView(QRectF(0, 0, barsFrame.width(), 62));
    m_head->collectionTitelLable()->setText(m_listTitle);
    view()->addSubview(m_head);
    view()->addSubview(m_bars);
}

void HDnetCollectionPlaylistView::addNoMusicView()
{
    // fillContent can come here repeatedly while the list is empty, so the previous view is
    // removed first.
    delete m_noMusic;
    m_noMusic = new HDLocalPlayListNoMusicView(
        HDLocalPlayListNoMusicView::frameOnPage(tableFrame(MubixHDRootViewController::isScreenPortrait()), view()), 4);
    m_noMusic->setDelegate(this);
    view()->addSubview(m_noMusic);
}

void HDnetCollectionPlaylistView::fillContent()
{
    if (!m_table) {
        // A page built for an empty list shows new songs only when it comes to the top again.
        return;
    }
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    const QString list = controller->ListID();
    const auto files = controller->ListInfoDict().value(list);
    m_table->removeAllCellInfo();
    m_table->beginAddCellInfo();
    // Each row gets its own copy of the file record, so a row stays valid when the controller's
    // data changes under it.
    for (const CloudListFile& file : files)
        m_table->addCellInfo(std::make_shared<CloudListFile>(file), CloudSongMaker::titleOf(file.fileName));
    // The old selection refers to cells that were just dropped and must not carry over to the new
    // ones.
    m_table->setSelectCellInfos({});
    m_table->endAddCellInfo();
    if (!files.isEmpty()) {
        m_table->setHidden(false);
        delete m_noMusic;
    } else {
        m_table->setHidden(true);
        addNoMusicView();
    }
}

void HDnetCollectionPlaylistView::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    const auto file = fileOf(selCellInfo);
    if (!file)
        return;
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr current = engine ? engine->curPlaySongInfo() : nullptr;
    // The song that plays, or is paused, is toggled by the engine itself. The song restored at
    // start is only named to the engine, not opened: until a song has been asked for, its row
    // plays it through the list, or the tap would do nothing.
    if (current && current->fileName() == CloudSongMaker::titleOf(file->fileName) && !g_isFirstPlayLocalMusic)
        engine->playOrPauseAudio();
    else
        playFrom(row);
    // Cleared only after the test above has read it. From here on, a tap on the current song
    // toggles it.
    g_isFirstPlayLocalMusic = false;
    setCloudPlayListType();
    // The tapped song also goes to the cover store under this list's title. removeMoreNetListItem
    // later compares removed songs with the name kept there.
    HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->loadNetCollectionListItemImage(
        CloudSongMaker::songOf(*file), m_listTitle);
}

void HDnetCollectionPlaylistView::playFrom(int index)
{
    const QList<CellInfoPtr> rows = m_table->cellInfos();
    if (index < 0 || index >= rows.size())
        return;
    const QList<SongInfoPtr> songs = songsOfRows(rows);
    // The row must hold a cloud file, since the result is dereferenced unchecked; fillContent adds
    // no other kind.
    const QString hash = CloudSongMaker::hashTextOf(*fileOf(rows[index]));
    SongInfoPtr song;
    // The song is picked out of songs, so the pointer passed on is one of the list's own. The
    // first match wins: for hashes A, B, A and index 2, the song is the one from row 0 while the
    // index stays 2.
    for (const SongInfoPtr& candidate : songs)
        if (!song && candidate->strFileHash() == hash)
            song = candidate;
    MXCommonTools::playNetListSong(index, song, songs);
}

// Keeps the select-all button in step with taps on single rows. With 3 of 3 rows selected the
// button lights up and its next tap clears; with 2 of 3 it goes dark and its next tap selects all.
void HDnetCollectionPlaylistView::didClickRowWhenEdit(int, const CellInfoPtr&)
{
    const bool all = m_table && m_table->selectCellInfos().size() == m_table->cellInfos().size();
    if (ui::Button* button = m_editBar ? m_editBar->getButtonWithType(SelectAll) : nullptr)
        button->setSelected(all);
    m_isSelectAll = !all;
}

void HDnetCollectionPlaylistView::leaveEditLater()
{
    // Queued, so that the action reads the selection before edit mode clears it.
    QMetaObject::invokeMethod(this, [this] { setHeadViewStation(); }, Qt::QueuedConnection);
}

void HDnetCollectionPlaylistView::setHeadViewStation()
{
    const int count = m_bars->Count();
    // Steps back one bar, wrapping around. With two bars, index 1 gives (2 + 1 - 1) % 2 = 0.
    // Adding count keeps the value from going negative at index 0.
    m_bars->ShowHeadViewWithIndex((count + m_bars->CurrentIndex() - 1) % count);
    if (m_table) {
        m_table->endEdit();
        m_table->selectAll(false);
    }
    // The button and the flag are reset together, so the next edit session starts with nothing
    // selected and a first tap that selects all.
    if (ui::Button* button = m_editBar->getButtonWithType(SelectAll))
        button->setSelected(false);
    m_isSelectAll = true;
}

// The first cases act at once and return. The four that need selected rows break out of the switch
// and share the selection check below it.
void HDnetCollectionPlaylistView::PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button* button, int type)
{
    const bool hasRows = m_table && !m_table->cellInfos().isEmpty();
    switch (type) {
    case Edit:
        m_bars->ShowHeadViewWithIndex((m_bars->CurrentIndex() + 1) % m_bars->Count());
        if (m_table)
            m_table->beginEdit();
        return;
    case SelectAll:
        if (!hasRows)
            return;
        // The flag is used for both the table and the button before it is flipped for the next
        // tap.
        m_table->selectAll(m_isSelectAll);
        button->setSelected(m_isSelectAll);
        m_isSelectAll = !m_isSelectAll;
        return;
    case Cancel:
        return leaveEditLater();
    case PlayAll:
        if (!hasRows)
            return;
        setCloudPlayListType();
        return playFrom(0);
    case PlayLater:
    case AddToList:
    case Download:
    case Remove:
        break;
    default:
        return;
    }
    const QList<CellInfoPtr> selected = m_table ? m_table->selectCellInfos() : QList<CellInfoPtr>();
    // With nothing selected the user gets a tip and edit mode stays on, so rows can still be
    // picked.
    if (selected.isEmpty())
        return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
    // Being queued, this runs after the handler has returned. removeMoreNetListItem relies on
    // that, as it reads the selection from the table again.
    leaveEditLater();
    if (type == PlayLater)
        MXCommonTools::playQueueLater(songsOfRows(selected));
    else if (type == AddToList)
        showAddDialog(selected);
    else if (type == Download)
        cacheRows(selected);
    else
        removeMoreNetListItem();
}

void HDnetCollectionPlaylistView::showAddDialog(const QList<CellInfoPtr>& rows)
{
    m_addDialog = std::make_unique<HDAddMusicAlertViewController>();
    // Closing the dialog only dismisses it. The page keeps owning the object until the next dialog
    // replaces it or the page goes.
    m_addDialog->setRemoveRequest([](AddAlertBase* dialog) { dialog->dismissAnimated(); });
    m_addDialog->pushAddMusicArray(rows);
    m_addDialog->showAddAlertView();
}

void HDnetCollectionPlaylistView::removeMoreNetListItem()
{
    // Shown before the request goes out, so that a result text has a progress tip to replace.
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicView(QStringLiteral("移出中，请稍候..."));
    auto* covers = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    const auto cover = covers->getCollectionItemInfoForListName(m_listTitle);
    QList<quint32> ids;
    for (const CellInfoPtr& row : m_table->selectCellInfos()) {
        const auto file = fileOf(row);
        if (!file)
            continue;
        ids.append(file->fileID);
        // When the song behind the list's cover is removed, the cover goes too, and the flag makes
        // refreshMuscicListViewOnMain choose a new one after the removal notice.
        if (cover && cover->songinfoName == CloudSongMaker::titleOf(file->fileName)) {
            covers->delectNetCollectionListItem(m_listTitle);
            m_isRemovePicMusic = true;
        }
    }
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    // A single song has its own request: one ID goes to deleteCloctionListItem, two or more go to
    // deleteMoreCloctionListItem as a list.
    const bool sent = ids.size() == 1 ? controller->deleteCloctionListItem(m_listTitle, ids.first())
                                      : controller->deleteMoreCloctionListItem(m_listTitle, ids);
    // No answer will come to replace the spinner, whose sheet takes every tap on the screen.
    if (!sent) {
        qCWarning(lcCollect) << "removal from" << m_listTitle << "not sent: the list is not known to the edits";
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(QStringLiteral("移出歌曲失败"));
    }
    // The rows are rebuilt from the controller's data and not by dropping the selected ones, so a
    // song it still lists stays in the table.
    fillContent();
}

void HDnetCollectionPlaylistView::refreshMuscicListViewOnMain()
{
    // Leaving here keeps the flag set, so a later removal notice can still choose a cover once the
    // table has rows.
    if (!m_isRemovePicMusic || !m_table || m_table->cellInfos().isEmpty())
        return;
    m_isRemovePicMusic = false;
    // The first remaining row supplies the new cover.
    if (const auto file = fileOf(m_table->cellInfos().first()))
        HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->loadNetCollectionListItemImage(
            CloudSongMaker::songOf(*file), m_listTitle);
}

void HDnetCollectionPlaylistView::relayoutPortrait() { relayout(true); }

void HDnetCollectionPlaylistView::relayoutLanscape() { relayout(false); }

void HDnetCollectionPlaylistView::relayout(bool portrait)
{
    // A rotation can arrive before the delayed initView has run. The head and both bars are made
    // together with m_bars, so this one check covers them all.
    if (!m_bars)
        return;
    m_bars->SetSpaceStyle(portrait ? 2 : 0);
    for (PageHeadView* bar : {m_normalBar, m_editBar}) {
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
    m_bars->setFrame(QRectF(0, 60, pageWidth(portrait), 50));
    m_head->setCollectionListHeadViewFrame(QRectF(0, 0, pageWidth(portrait), 62));
    if (m_table)
        m_table->refreshNow();
}

// Acts only when the given song is the current one: playback stops and "nextmusic" is posted to
// move on. The list itself is not changed here.
void HDnetCollectionPlaylistView::removeItemFromList(const SongInfoPtr& song)
{
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr current = engine ? engine->curPlaySongInfo() : nullptr;
    if (!song || !current)
        return;
    // The same object matches directly; otherwise the hashes decide. A current song without a hash
    // is never compared by hash.
    const bool playing = current == song
        || (!current->strFileHash().isEmpty() && MXCommonTools::isHashEqual(current->strFileHash(), song->strFileHash()));
    if (!playing)
        return;
    engine->stopAudio();
    // The song leaves the random queue before "nextmusic" is posted, so whoever handles that
    // notice finds the queue without it.
    if (engine->playMode() == 1)
        RandomPlayQueue::randomPlayQueue()->deleteSong(current);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nextmusic"));
}

void HDnetCollectionPlaylistView::reMoveMusic(const QList<CellInfoPtr>& rows)
{
    // Each song is deleted on its own. A failure is logged and the loop goes on, so one bad entry
    // does not keep the rest in the list.
    for (const SongInfoPtr& song : songsOfRows(rows))
        if (!ManageMusicPlayList::DeleteMusic(song->songURL(), song->strFileHash(), m_listTitle))
            qCWarning(lcCollect) << "a song was not taken out of the list" << m_listTitle;
    fillContent();
}
