/*
 * Offers the library's songs as a table in edit mode and adds the chosen ones to one play list.
 * The page is built by a timer set in viewDidLoad, so the bar, head and table do not exist before
 * initView has run. The finish button collects the selection on the main thread and passes it to a
 * background thread, which writes the songs, reports the result, waits briefly and then closes the
 * page. With nothing chosen the page just closes.
 */
#include "screens/local/HDlocalEditListViewController.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"
#include "library/ManageMusicPlayList.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalScreensLog.h"
#include "screens/local/LocalSongListPage.h"
#include "screens/local/LocalTips.h"
#include "screens/shell/ScreenInfo.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace {

enum EditListButton { kSelectAllButton = 0, kFinishButton = 8 };

// The table starts at 111, just under the bar that ends at 60 + 50 = 110. The height takes off
// that 111 and the 115 by which the view is shorter than the page: for a page 768 high it is 542,
// and 111 + 542 = 653 is the view's height.
QRectF listFrame()
{
    const QSizeF s = LocalSongListPage::pageSize();
    return QRectF(0, 111, s.width() - 195, s.height() - 226);
}

// True when the library kept every song. The rows are committed together: a commit for each
// waited for the disk once a song, and the application's end waits for this work.
bool addSongs(const QList<SongInfoPtr>& songs, const QString& list)
{
    // A null name counts as success with nothing written.
    if (list.isNull())
        return true;
    // The lambda refers to songs and list by reference, so the steps must have run by the time
    // this call returns.
    const QList<bool> added = DataPersistenceFactory::dataPersistence()->runStepsInTransaction(
        int(songs.size()), [&](int i) { return ManageMusicPlayList::AddMusic(songs.at(i)->songURL(), list, 1); });
    bool kept = true;
    // The results match the songs by position. With true, false, true the second song is logged
    // and the whole call returns false, so a single failure decides the tip the user sees.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (!added.at(i)) {
            qCWarning(lcLocalScreens) << "the list" << list << "did not keep" << songs.at(i)->songURL();
            kept = false;
        }
    }
    return kept;
}

} // namespace

HDlocalEditListViewController::HDlocalEditListViewController(const QString& listTitle)
    : MubixHDViewController(listTitle)
    , m_localTitle(listTitle)
{
    const QSizeF s = LocalSongListPage::pageSize();
    view()->setFrame(195, 0, s.width() - 195, s.height() - 115);
}

HDlocalEditListViewController::~HDlocalEditListViewController()
{
    // Withdraws a build that is still waiting when the page is closed within the delay.
    if (m_pending)
        platform::Clock::shared()->cancel(m_pending);
}

void HDlocalEditListViewController::viewDidLoad()
{
    ui::View* v = view();
    v->setBackgroundColor(QColor(0xf8, 0xf6, 0xef));
    m_isSelectAll = true;
    m_loadingTip = LocalTips::addLoadingTip(v);
    QPointer<HDlocalEditListViewController> self(this);
    m_pending = platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (self) {
            self->m_pending = 0;
            self->initView();
        }
    });
}

void HDlocalEditListViewController::initView()
{
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        m_loadingTip->deleteLater();
    }
    addHeadView();
    fillContend();
}

void HDlocalEditListViewController::addHeadView()
{
    const qreal w = view()->width();
    m_phmv = new PageHeadManagerView(QRectF(0, 60, w, 50));
    m_phmv->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth
                                | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin);
    m_phmv->SetSpaceStyle(ScreenInfo::isPortrait() ? 2 : 0);
    m_bar = new PageHeadView();
    m_bar->AddLeftButtonWithType(kSelectAllButton);
    m_bar->AddRightButtonWithType(kFinishButton);
    m_bar->setDelegate(this);
    m_bar->setLeftSpace(15);
    m_bar->setRightSpace(15);
    m_phmv->AddPageHeadView(m_bar);
    m_bar->ReLayoutSubView();
    m_head = new CollectionListHeadView(QRectF(0, 0, w + 14, 62));
    // The list's name is plain text in the title.
    m_head->collectionTitelLable()->setText(QStringLiteral("添加歌曲到%1").arg(m_localTitle));
    view()->addSubview(m_head);
    view()->addSubview(m_phmv);
}

void HDlocalEditListViewController::fillContend()
{
    QList<SongInfoPtr> songs;
    // Songs of owner 1 are listed before those of owner 0; the order of these two values is the
    // order on the screen.
    for (int owner : {1, 0}) {
        for (const auto& row : ManageAllMusic::findMusicByOwer(owner)) {
            // A song file removed behind the application's back is not offered.
            if (owner == ManageAllMusic::OriginProgramFile && !MXCommonTools::isLocalFileExsit(row->MusicPath()))
                continue;
            auto song = std::make_shared<SongInfo>();
            song->copyFromManageAllMusic(row.get());
            songs << song;
        }
    }
    // No table is made in this case, which is why the other methods test m_table before using it.
    if (songs.isEmpty()) {
        if (m_noMusic)
            m_noMusic->removeFromSuperview();
        m_noMusic = new HDLocalPlayListNoMusicView(listFrame(), 0);
        m_noMusic->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                       | ui::View::FlexibleBottomMargin);
        view()->addSubview(m_noMusic);
        return;
    }
    m_table = new HDLocalEditListSimpleView(listFrame());
    view()->addSubview(m_table);
    // The table is put into edit mode before it gets its rows, since choosing songs is all this
    // page does with them.
    m_table->beginEdit();
    m_table->removeAllCellInfo();
    m_table->beginAddCellInfo();
    for (const auto& song : songs)
        m_table->addCellInfo(song, song->musictitle());
    m_table->endAddCellInfo();
    if (m_noMusic) {
        m_noMusic->removeFromSuperview();
        m_noMusic->deleteLater();
        m_noMusic = nullptr;
    }
}

void HDlocalEditListViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button* button, int type)
{
    if (type == kSelectAllButton) {
        // The new state is the opposite of what the button shows, not of m_isSelectAll: a selected
        // button clears the rows, an unselected one selects them all.
        m_isSelectAll = !(button && button->isSelected());
        if (button)
            button->setSelected(m_isSelectAll);
        if (m_table)
            m_table->selectAll(m_isSelectAll);
    } else if (type == kFinishButton) {
        finish();
    }
}

// Brings the select-all button in line with the rows. With 5 rows, 5 chosen turn it on and 4 turn
// it off, so the next press on it then selects all.
void HDlocalEditListViewController::didClickRowWhenEdit(int, const CellInfoPtr&)
{
    if (!m_table || !m_bar)
        return;
    const qsizetype rows = m_table->cellInfos().size();
    // Without the test for rows, an empty table would count as fully selected, 0 being equal to 0.
    const bool all = rows > 0 && m_table->selectCellInfos().size() == rows;
    if (ui::Button* button = m_bar->getButtonWithType(kSelectAllButton))
        button->setSelected(all);
    m_isSelectAll = all;
}

void HDlocalEditListViewController::finish()
{
    // exchange returns the former value, so a second press while the first is being handled stops
    // here and the songs are not added twice.
    if (m_isClickFinishBtn.exchange(true))
        return;
    QList<SongInfoPtr> songs;
    // Without a table, as when the library has no songs, the selection stays empty and the page
    // only closes.
    if (m_table) {
        for (const auto& row : m_table->selectCellInfos()) {
            if (auto song = LocalSongListPage::songOf(row))
                songs << song;
        }
    }
    if (!songs.isEmpty())
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicView(kAddingTip);
    const QString list = m_localTitle;
    // The job may outlive the page, so it works on copies and uses this pointer only in a lambda
    // run on the main thread.
    QPointer<HDlocalEditListViewController> self(this);
    // A thread the application's end joins: the songs being added are all written before the
    // process ends, and the second the result shows for is cut short by the end, not waited out.
    platform::AppThreads::start([songs, list, self] {
        if (songs.isEmpty()) {
            platform::performOnMain([self] {
                // The flag is released on this path only; after songs were added it stays set, so
                // finish cannot start again during the delay before the page closes.
                if (self)
                    self->m_isClickFinishBtn = false;
                LocalScreenHooks::pop();
            });
            return;
        }
        const QString tip = addSongs(songs, list) ? kAddedTip : kNotAddedTip;
        // Posted, as the pop after it: the job may not wait for the main thread.
        platform::performOnMainUnlessClosed(
            [tip] { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(tip); });
        // The wait keeps the result visible before the page closes, and being on this thread it
        // does not hold up the main one.
        platform::Clock::shared()->sleepFor(kCloseDelayMs);
        // Cut short by the application's end: the page goes with the screens, not by a pop.
        if (platform::mainThreadClosing())
            return;
        platform::performOnMain([] { LocalScreenHooks::pop(); });
    });
}

void HDlocalEditListViewController::relayoutPortrait() { relayout(); }

void HDlocalEditListViewController::relayoutLanscape() { relayout(); }

void HDlocalEditListViewController::relayout()
{
    const QSizeF s = LocalSongListPage::pageSize();
    // The screen can turn before the timer has built the head and the table. Nothing is lost then,
    // because listFrame reads the page size afresh when the table is made.
    if (m_head)
        m_head->setCollectionListHeadViewFrame(QRectF(0, 0, s.width() - 195, 62));
    if (m_table)
        m_table->setMXFrame(listFrame());
}
