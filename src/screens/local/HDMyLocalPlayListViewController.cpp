/*
 * Shows the songs of one play list, read from the library by the list's name, and lets the user
 * play, download or remove them. A timer leads from viewDidLoad to initView, which builds the head
 * and a hidden table; a second one leads on to fillContent, which fills the table and reveals it.
 * A list without songs ends at the placeholder instead. Both timers share m_pending, where 0 means
 * that none is waiting. Removal works on a background job that returns to the main thread to touch
 * the page.
 */
#include "screens/local/HDMyLocalPlayListViewController.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/PageHeadManagerView.h"
#include "library/ManageMusicPlayList.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "playback/PlayFlags.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/HDlocalEditListViewController.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalScreensLog.h"
#include "screens/local/LocalTips.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/ScreenInfo.h"
#include "settings/OperationQueue.h"
#include "ui/Label.h"

#include <QPointer>

namespace {

// Copies every library row into a SongInfo of its own, keeping the order in which the library
// returns them.
QList<SongInfoPtr> songsOfList(const QString& name)
{
    QList<SongInfoPtr> songs;
    for (const auto& row : ManageMusicPlayList::findMusicListInfoByListName(name)) {
        auto song = std::make_shared<SongInfo>();
        song->copyFromManageAllMusic(row.get());
        songs << song;
    }
    return songs;
}

} // namespace

HDMyLocalPlayListViewController::HDMyLocalPlayListViewController(const QString& listTitle)
    : LocalSongListPage(listTitle)
    , m_listTitle(listTitle)
{
    const QSizeF s = pageSize();
    // On a page of 1024 by 768 this gives a view 829 wide and 653 high. relayoutHeads subtracts
    // the same 195, so the two have to change together.
    view()->setFrame(195, 0, s.width() - 195, s.height() - 115);
}

HDMyLocalPlayListViewController::~HDMyLocalPlayListViewController()
{
    if (m_pending)
        platform::Clock::shared()->cancel(m_pending);
}

void HDMyLocalPlayListViewController::viewDidLoad()
{
    LocalSongListPage::viewDidLoad();
    showLoadingTip();
    QPointer<HDMyLocalPlayListViewController> self(this);
    m_pending = platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (self) {
            // Cleared before the call, because initView stores the handle of the next timer here;
            // clearing it afterwards would lose that handle and the destructor could no longer
            // cancel it.
            self->m_pending = 0;
            self->initView();
        }
    });
}

void HDMyLocalPlayListViewController::topViewWillAppear()
{
    showLoadingTip();
    initView();
}

LocalSongListPage::Bars HDMyLocalPlayListViewController::bars() const
{
    return {{Edit}, {PlayAll}, {SelectAll}, {Cancel, AddToList, RemoveFromList, Download, PlayLater}};
}

int HDMyLocalPlayListViewController::playListType() const { return PlayListLocal; }

void HDMyLocalPlayListViewController::initView()
{
    const int n = ManageMusicPlayList::findMusicListInfoCountByListName(m_listTitle);
    dropHeader();
    addHeadView();
    // Without autoresizing the bar does not follow its parent, so relayoutHeads has to set its
    // frame after each turn of the screen.
    phmv()->setAutoresizingMask(0);
    auto* head = new CollectionListHeadView(QRectF(0, 0, phmv()->width(), 62));
    head->collectionTitelLable()->setText(m_listTitle);
    // The head is 62 high and the bar starts at 60, so they overlap by 2; placed below, the head
    // does not cover the bar. This needs the bar from addHeadView to exist already.
    view()->insertSubviewBelow(head, phmv());
    setTitleHead(head);
    if (n == 0) {
        removeLoadingTip();
        addNoMusicView();
        return;
    }
    showRowsOrPlaceholder(true);
    if (HDEditSimpleTableView* old = table()) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    auto* t = new HDEditSimpleTableView(tableFrame());
    t->setControlDelegate(this);
    t->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Stays hidden until fillContent has added the rows, so no empty table shows during the delay.
    t->setHidden(true);
    view()->insertSubviewBelow(t, phmv());
    setTable(t);
    QPointer<HDMyLocalPlayListViewController> self(this);
    // When topViewWillAppear calls initView directly, the timer from viewDidLoad may still be
    // waiting. Dropping it keeps one build from following another, and m_pending from losing a
    // live handle.
    if (m_pending)
        platform::Clock::shared()->cancel(m_pending);
    m_pending = platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (self) {
            self->m_pending = 0;
            self->fillContent();
        }
    });
}

void HDMyLocalPlayListViewController::fillContent()
{
    HDEditSimpleTableView* t = table();
    // A list that was empty when the page was built returned from initView before making a table.
    if (!t)
        return;
    const QList<SongInfoPtr> songs = songsOfList(m_listTitle);
    t->removeAllCellInfo();
    t->beginAddCellInfo();
    for (const auto& song : songs)
        t->addCellInfo(song, song->musictitle());
    t->endAddCellInfo();
    // initView has counted the songs already, but this method also runs after a removal, which can
    // take the last one.
    if (songs.isEmpty())
        addNoMusicView();
    t->setHidden(false);
    removeLoadingTip();
}

void HDMyLocalPlayListViewController::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    const SongInfoPtr song = songOf(selCellInfo);
    playRow(row, selCellInfo, true);
    if (auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance(); loader && song)
        loader->loadCollectionListItemImage(song, m_listTitle);
}

void HDMyLocalPlayListViewController::doAddMusics()
{
    LocalScreenHooks::push(std::make_shared<HDlocalEditListViewController>(m_listTitle));
}

bool HDMyLocalPlayListViewController::handleHeadButton(PageHeadView* bar, ui::Button*, int type)
{
    switch (type) {
    case Download:
        downloadSelection(bar);
        return true;
    case RemoveFromList:
        if (!hasSelection())
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        else
            removeSongs(bar);
        return true;
    default:
        return false;
    }
}

void HDMyLocalPlayListViewController::removeSongs(PageHeadView* bar)
{
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicView(kRemovingTip);
    // The chosen songs and the list's name are copied here on the main thread, so the job reads
    // neither the table nor the page's fields.
    const QList<SongInfoPtr> songs = selectedSongs();
    const QString list = m_listTitle;
    QPointer<HDMyLocalPlayListViewController> self(this);
    OperationQueue::dispatchGlobal([songs, list, self] {
        auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
        // Read before anything is deleted, as the loop needs to know which song the list's cover
        // came from.
        const auto cover = loader ? loader->getCollectionItemInfoForListName(list) : std::nullopt;
        bool coverWent = false;
        bool kept = true;
        for (const auto& song : songs) {
            // A song that could not be deleted skips the cover check below, so its cover stays
            // with it, and the remaining songs are still tried.
            if (!ManageMusicPlayList::DeleteMusic(song->songURL(), song->strFileHash(), list)) {
                qCWarning(lcLocalScreens) << "the list" << list << "still holds" << song->songURL();
                kept = false;
                continue;
            }
            // The cover is matched by title, not by file. If the cover is from "A" and both "A"
            // and "B" are removed, it is dropped once, at "A"; coverWent stops a second song
            // titled "A" from dropping it again.
            if (cover && !cover->songinfoName.isEmpty() && cover->songinfoName == song->musictitle() && !coverWent) {
                loader->delectCollectionListItem(list);
                coverWent = true;
            }
        }
        SongInfoPtr first;
        // The lambda writes to first by reference, so the job has to wait here, which the last
        // argument asks for; a call that returned at once would leave a dangling reference.
        platform::performOnMain(
            [self, &first, kept] {
                if (self) {
                    self->fillContent();
                    const auto rest = self->tableSongs();
                    if (!rest.isEmpty())
                        first = rest.first();
                }
                HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(kept ? kRemovedTip : LocalTips::kSongsNotRemoved);
            },
            true);
        // The refilled table's first song supplies the new cover. first stays null if the page is
        // gone or the list is now empty, and then none is requested.
        if (coverWent && first && loader)
            loader->loadCollectionListItemImage(first, list);
    });
    setHeadViewStation(bar);
}

void HDMyLocalPlayListViewController::relayoutPortrait()
{
    LocalSongListPage::relayoutPortrait();
    relayoutHeads();
}

void HDMyLocalPlayListViewController::relayoutLanscape()
{
    LocalSongListPage::relayoutLanscape();
    relayoutHeads();
}

void HDMyLocalPlayListViewController::relayoutHeads()
{
    const QSizeF s = pageSize();
    if (phmv())
        phmv()->setFrame(0, 60, s.width() - 195, 50);
    if (collectionheadView())
        collectionheadView()->setCollectionListHeadViewFrame(QRectF(0, 0, s.width() - 195, 62));
}
