#include "LibraryHold.h"
#include "LocalScreensFixture.h"

#include "account/LoginFlags.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "download/DownloadMgr.h"
#include "library/ManageMusicPlayList.h"
#include "screens/download/HDDownMgrTableView.h"
#include "screens/download/HDDownMgrViewController.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/local/LocalSongDeletion.h"
#include "screens/local/LocalSongListPage.h"
#include "screens/local/PersistenceViewController.h"
#include "screens/shell/EmptyTabPage.h"
#include "support/CountedSyncs.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Hub = PersistenceViewController;

class MineHub : public LocalScreensTest {
protected:
    void TearDown() override
    {
        for (int cell = 0; cell < Hub::CellCount; ++cell)
            Hub::setPageFactory(cell, {});
        LocalScreensTest::TearDown();
    }
    Hub* openHub()
    {
        const int filled = postCount(kLocalRowsIn);
        Hub* hub = show<Hub>();
        advance(Hub::kBuildDelayMs);
        QApplication::processEvents();
        if (hub->currentIndex() == Hub::LocalMusic) {
            EXPECT_TRUE(localRowsInSince(filled));
        }
        EXPECT_TRUE(processEventsUntil([hub] { return !hub->countsPending(); }));
        return hub;
    }
    // Picks a cell; a new local music list once its rows are in.
    void choose(Hub* hub, int cell)
    {
        const int filled = postCount(kLocalRowsIn);
        const bool anew = hub->currentIndex() != cell;
        hub->secondView()->SetSelectedIndex(cell);
        if (anew && cell == Hub::LocalMusic) {
            EXPECT_TRUE(localRowsInSince(filled));
        }
    }
    static QString cellText(Hub* hub, int cell) { return hub->secondView()->cellOnIndex(cell)->txtTip(); }
    static HDLocalPlayListNoMusicView* placeholderIn(ui::View* view)
    {
        if (auto* placeholder = dynamic_cast<HDLocalPlayListNoMusicView*>(view))
            return placeholder;
        for (ui::View* child : view->subviews())
            if (auto* found = placeholderIn(child))
                return found;
        return nullptr;
    }
};

} // namespace

TEST_F(MineHub, OpensOnTheStoredCellOrOnLocalMusic)
{
    const QList<QPair<int, int>> cases = {{-2, 0}, {7, 0}, {-1, 0}, {3, 3}, {5, 5}};
    for (const auto& [stored, expected] : cases) {
        if (stored != -2)
            ConfigProtocol::setLocalMusicIndex(stored);
        Hub* hub = openHub();
        EXPECT_EQ(hub->currentIndex(), expected) << stored;
        ASSERT_NE(hub->contentController(), nullptr);
        EXPECT_EQ(hub->contentController()->title(), Hub::cellTitle(expected));
        EXPECT_EQ(ConfigProtocol::getLocalMusicIndex(), expected);
        hub->view()->removeFromSuperview();
        pages.clear();
    }
}

TEST_F(MineHub, CountsFollowTheLists)
{
    addMusicFolderSongs({{QStringLiteral("Device"), QString()}});
    const QString file = addSongFile(QStringLiteral("File"));
    auto song = std::make_shared<SongInfo>();
    song->setSongURL(file);
    song->setMusictitle(QStringLiteral("File"));
    song->setStoreType(2);
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song);
    RecentPlayList::recentPlayList()->addRecentPlayItem(song, 1);
    isLoginSucceed = false;

    Hub* hub = openHub();
    EXPECT_EQ(cellText(hub, Hub::LocalMusic), QStringLiteral("2首"));
    EXPECT_EQ(cellText(hub, Hub::Downloads), QStringLiteral("0首"));
    EXPECT_EQ(cellText(hub, Hub::Favourites), QStringLiteral("1首"));
    EXPECT_EQ(cellText(hub, Hub::LocalLists), QStringLiteral("0个列表"));
    EXPECT_EQ(cellText(hub, Hub::CloudLists), QStringLiteral("未登录"));
    EXPECT_EQ(cellText(hub, Hub::Recent), QStringLiteral("1首"));
    render(QStringLiteral("mine_hub"));

    // The cloud lists' notice recounts before its poster goes on (a log-out's notices, say).
    isLoginSucceed = true;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_refreshNetCollectionList"));
    EXPECT_EQ(cellText(hub, Hub::CloudLists), QStringLiteral("1个列表"));
    isLoginSucceed = false;
    OperationQueue::dispatchGlobal([] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_refreshNetCollectionList"));
    });
    EXPECT_TRUE(processEventsUntil([&] { return cellText(hub, Hub::CloudLists) == QStringLiteral("未登录"); }));
    // A login recounts too, on the reply's thread, whatever its cloud sync then meets.
    isLoginSucceed = true;
    OperationQueue::dispatchGlobal(
        [] { platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_hdloginsuccess")); });
    EXPECT_TRUE(processEventsUntil([&] { return cellText(hub, Hub::CloudLists) == QStringLiteral("1个列表"); }));
    isLoginSucceed = false;

    // Deleting the file from another thread recounts every cell it touched.
    OperationQueue::dispatchGlobal([song] { LocalSongDeletion::run({song}, LocalSongDeletion::Origin::LocalMusicList, {}); });
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(cellText(hub, Hub::LocalMusic), QStringLiteral("1首"));
    EXPECT_EQ(cellText(hub, Hub::Favourites), QStringLiteral("0首"));
    EXPECT_EQ(cellText(hub, Hub::Recent), QStringLiteral("0首"));
}

// The stored downloads are loaded on the start-up thread, and a hub may be built before they are
// in: their count follows once they are.
TEST_F(MineHub, TheDownloadCountFollowsTheStoredDownloadsLoadedAfterTheHub)
{
    std::atomic<int> finished = 0; // read on the hub's worker
    LocalScreenHooks::setFinishedDownloadCount([&finished] { return finished.load(); });
    Hub* hub = openHub();
    ASSERT_EQ(cellText(hub, Hub::Downloads), QStringLiteral("0首"));
    finished = 3;
    OperationQueue::dispatchGlobal([] {
        platform::NotificationCenter::defaultCenter()->post(
            QStringLiteral("DOWNLOAD_INFO"), {{QStringLiteral("DOWNLOAD_NOTIFY_REASON"), Hub::kDownloadsLoaded}});
    });
    EXPECT_TRUE(processEventsUntil([&] { return cellText(hub, Hub::Downloads) == QStringLiteral("3首"); }));
}

// A first start on a slow disk: the hub is built while the start-up thread still opens the
// library and runs its schema steps (seconds). The hub shows its cells and the chosen page at
// once, shows no count it could not read (a "0首" there would be wrong), and each count once the
// library answers.
TEST_F(MineHub, TheHubShowsAtOnceWhileTheLibraryIsBusyAndCountsOnceItAnswers)
{
    auto song = std::make_shared<SongInfo>();
    song->setSongURL(QStringLiteral("http://host/favourite.mp3"));
    song->setMusictitle(QStringLiteral("Favourite"));
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song);
    MyFavorPlayList::reset(); // a new process: the favourites are read from their table again
    RecentPlayList::reset();
    isLoginSucceed = false;

    LibraryHold library;
    Hub* hub = show<Hub>();
    advance(Hub::kBuildDelayMs);
    EXPECT_FALSE(library.heldToItsEnd()) << "the hub waited for the library";
    ASSERT_NE(hub->secondView(), nullptr);
    ASSERT_NE(hub->contentController(), nullptr);
    EXPECT_EQ(hub->contentController()->title(), QStringLiteral("本地音乐"));
    EXPECT_TRUE(hub->countsPending());
    for (int cell : {int(Hub::LocalMusic), int(Hub::Downloads), int(Hub::Favourites), int(Hub::LocalLists),
                     int(Hub::Recent)})
        EXPECT_EQ(cellText(hub, cell), QString()) << cell;
    EXPECT_EQ(cellText(hub, Hub::CloudLists), QStringLiteral("未登录"));

    library.release();
    EXPECT_TRUE(processEventsUntil([hub] { return !hub->countsPending(); }));
    EXPECT_EQ(cellText(hub, Hub::Favourites), QStringLiteral("1首"));
    EXPECT_EQ(cellText(hub, Hub::Recent), QStringLiteral("0首"));
    EXPECT_EQ(cellText(hub, Hub::LocalLists), QStringLiteral("0个列表"));
    EXPECT_EQ(cellText(hub, Hub::LocalMusic), QStringLiteral("0首"));
    EXPECT_EQ(cellText(hub, Hub::Downloads), QStringLiteral("0首"));
    ASSERT_TRUE(settleWork());
}

// A start with another cell remembered: the hub counts before the start-up thread has opened the
// library, or before its import has read the music folder. The local music count is the
// library's once the folder is read.
TEST_F(MineHub, TheLocalMusicCountIsTheLibrarysOnceTheStartUpHasReadTheMusicFolder)
{
    addMusicFolderSongs({{QStringLiteral("One"), QString()}, {QStringLiteral("Two"), QStringLiteral("Artist")}});
    addSongFile(QStringLiteral("File"));
    ConfigProtocol::setLocalMusicIndex(Hub::Recent);
    struct Case {
        const char* name;
        bool libraryOpen;
        QString counted;
    };
    for (const Case& c : {Case{"library not open yet", false, QStringLiteral("0首")},
                          Case{"music folder not read yet", true, QStringLiteral("1首")}}) {
        SCOPED_TRACE(c.name);
        AppSongLists::instance()->reset(); // a new process knows no device song
        if (!c.libraryOpen)
            LibraryDb::db()->close();
        Hub* hub = openHub();
        EXPECT_EQ(cellText(hub, Hub::LocalMusic), c.counted);
        std::thread([] {
            LibraryDb::db()->initDataPersistence();
            HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
        }).join();
        ASSERT_TRUE(settleWork());
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
        EXPECT_EQ(cellText(hub, Hub::LocalMusic), QStringLiteral("3首"));
        hub->view()->removeFromSuperview();
        pages.clear();
    }
}

TEST_F(MineHub, CloudCellWhileLoggedOutAsksForTheLogin)
{
    isLoginSucceed = false;
    Hub* hub = openHub();
    hub->secondView()->SetSelectedIndex(Hub::CloudLists);
    ASSERT_NE(hub->contentController(), nullptr);
    EXPECT_EQ(hub->contentController()->title(), QStringLiteral("网络收藏"));
    EXPECT_NE(qobject_cast<EmptyTabPage*>(hub->contentController()), nullptr);
    EXPECT_EQ(postCount(QStringLiteral("hd_to_login_page")), 1);
}

TEST_F(MineHub, InstalledPagesReplaceThePlaceholders)
{
    QStringList made;
    for (int cell : {int(Hub::Downloads), int(Hub::CloudLists)}) {
        Hub::setPageFactory(cell, [&made](const QString& title) {
            made << title;
            return std::make_shared<EmptyTabPage>(title);
        });
    }
    isLoginSucceed = true;
    Hub* hub = openHub();
    hub->secondView()->SetSelectedIndex(Hub::Downloads);
    hub->secondView()->SetSelectedIndex(Hub::CloudLists);
    EXPECT_EQ(made, QStringList({QStringLiteral("下载管理"), QStringLiteral("网络收藏")}));
    isLoginSucceed = false;
}

TEST_F(MineHub, DownloadBadgeCountsQueuedDownloadsUntilTheCellIsOpened)
{
    int allTasks = 3;
    LocalScreenHooks::setAllDownloadTaskCount([&allTasks] { return allTasks; });
    Hub* hub = openHub();
    const auto center = platform::NotificationCenter::defaultCenter();
    for (int i = 0; i < 2; ++i) {
        center->post(QStringLiteral("Music_PlayView_PreAdd_Download"));
        ++allTasks;
        center->post(QStringLiteral("DOWNLOAD_INFO"), {{QStringLiteral("DOWNLOAD_NOTIFY_REASON"), 3}});
    }
    SecondTagViewHDCell* cell = hub->secondView()->cellOnIndex(Hub::Downloads);
    EXPECT_EQ(cell->numTip(), 2);
    // The badge shows, inside its cell, once it has faded in.
    advance(300);
    QApplication::processEvents();
    EXPECT_EQ(cell->imgNumBack()->alpha(), 1);
    EXPECT_FALSE(cell->imgNumBack()->size().isEmpty());
    EXPECT_TRUE(cell->bounds().contains(cell->imgNumBack()->frame()));
    hub->secondView()->SetSelectedIndex(Hub::Downloads);
    EXPECT_EQ(cell->numTip(), 0);
    ++allTasks;
    center->post(QStringLiteral("DOWNLOAD_INFO"), {{QStringLiteral("DOWNLOAD_NOTIFY_REASON"), 3}});
    EXPECT_EQ(cell->numTip(), 0);
}

// The hub makes its page narrower than the screen's width less the side column; the empty list's
// art stands on the middle of the page it is seen in, as the first start shows it.
TEST_F(MineHub, AnEmptyListsArtIsCentredOnThePage)
{
    Hub* hub = openHub();
    for (int cell : {int(Hub::LocalMusic), int(Hub::Favourites), int(Hub::LocalLists), int(Hub::Recent)}) {
        SCOPED_TRACE(cell);
        choose(hub, cell);
        advance(1000);
        // A later fill, as at the first start when the import ends: the hub has narrowed the page.
        auto* controller = &*hub->contentController();
        if (auto* list = dynamic_cast<LocalSongListPage*>(controller)) {
            const int filled = postCount(kLocalRowsIn);
            list->fillContent();
            if (cell == Hub::LocalMusic) {
                EXPECT_TRUE(localRowsInSince(filled));
            }
        } else if (auto* grid = dynamic_cast<HDMyLocalCollectionViewController*>(controller))
            grid->setHDCollectiListData();
        advance(1000);
        ui::View* page = controller->view();
        HDLocalPlayListNoMusicView* placeholder = placeholderIn(page);
        ASSERT_NE(placeholder, nullptr);
        const QRectF art = placeholder->pictureView()->convertRect(placeholder->pictureView()->bounds(), page);
        EXPECT_EQ(art.center().x(), page->width() / 2);
    }
    render(QStringLiteral("mine_hub_empty_recent"));
}

// Every page of the hub keeps its scrolling list inside the page, so that a list scrolled to its
// end shows its last row whole: the grid of many local lists grew with the page and ran past its
// bottom, where its last row could never be scrolled into sight.
TEST_F(MineHub, EveryPagesListEndsInsideThePage)
{
    for (int i = 0; i < 17; ++i)
        ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("列表%1").arg(i));
    addSongFile(QStringLiteral("Kept"));
    Hub* hub = openHub();
    for (int cell : {int(Hub::LocalMusic), int(Hub::Downloads), int(Hub::Favourites), int(Hub::LocalLists),
                     int(Hub::Recent)}) {
        SCOPED_TRACE(cell);
        choose(hub, cell);
        advance(1000);
        ui::View* page = hub->contentController()->view();
        std::function<void(ui::View*)> check = [&](ui::View* view) {
            for (ui::View* child : view->subviews()) {
                if (auto* list = dynamic_cast<ui::ScrollView*>(child); list && !list->isHidden()) {
                    const QRectF onPage = list->convertRect(list->bounds(), page);
                    EXPECT_LE(onPage.bottom(), page->height()) << list->metaObject()->className();
                    continue;
                }
                check(child);
            }
        };
        check(page);
    }
}

TEST_F(MineHub, PortraitNarrowsTheStrip)
{
    Hub* hub = openHub();
    hub->relayoutPortrait(true);
    advance(400);
    EXPECT_EQ(hub->secondView()->superview()->frame().width(), 135);
    EXPECT_EQ(hub->contentView()->frame().x(), 135);
    EXPECT_EQ(hub->secondView()->cellType(), 0);
}

// Each cell shows its icon, on the side its kind gives it, clear of its title and count in both
// widths of the strip; the chosen cell's icon is another picture.
TEST_F(MineHub, EveryCellShowsItsIconClearOfItsTexts)
{
    Hub* hub = openHub();
    for (const bool portrait : {false, true}) {
        if (portrait) {
            hub->relayoutPortrait(false);
            advance(50);
        }
        for (int index = 0; index < Hub::CellCount; ++index) {
            SCOPED_TRACE(testing::Message() << "cell " << index << (portrait ? " portrait" : " landscape"));
            SecondTagViewHDCell* cell = hub->secondView()->cellOnIndex(index);
            const ui::ImageView* icon = cell->imgIconView();
            ASSERT_FALSE(icon->image().isNull());
            ASSERT_FALSE(icon->highlightedImage().isNull());
            EXPECT_NE(icon->image(), icon->highlightedImage());
            const QRectF place = icon->frame();
            EXPECT_TRUE(cell->bounds().contains(place));
            EXPECT_EQ(place.right() == cell->width(), index % 2 == 0);
            for (const ui::Label* text : {cell->labelTxt(), cell->labelTip()}) {
                const qreal textEnd = text->frame().x() + text->sizeThatFits(QSizeF(1000, text->height())).width();
                EXPECT_TRUE(place.right() <= text->frame().x() || place.left() >= textEnd);
            }
        }
    }
}

// Deleting a downloaded song on the download page removes it everywhere a local song is referred
// to, as the local music list does, and the hub counts again.
TEST_F(MineHub, DeletingAFinishedDownloadRemovesItEverywhereAndTheHubRecounts)
{
    LocalScreenHooks::setFinishedDownloadCount([] { return DownloadMgr::downloadMgr()->finishTaskCount(); });
    LocalScreenHooks::setFinishedDownloadRemover(
        [](const QStringList& hashes) { DownloadMgr::downloadMgr()->deleteFinishDownTasksByHashes(hashes); });
    const QString file = addSongFile(QStringLiteral("Fetched"));
    auto song = std::make_shared<SongInfo>();
    song->setSongURL(file);
    song->setFileName(QStringLiteral("Fetched"));
    song->setMusictitle(QStringLiteral("Fetched"));
    song->setStrFileHash(QStringLiteral("hash-Fetched"));
    song->setStoreType(2);
    auto task = std::make_shared<DownTask>();
    task->setSongInfo(song);
    task->setSavePath(file);
    task->downProgress = 1.0;
    DownloadMgr::downloadMgr()->onNotifyBufferedWhenListen(task);
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song);
    RecentPlayList::recentPlayList()->addRecentPlayItem(song, 1);

    Hub* hub = openHub();
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(cellText(hub, Hub::Downloads), QStringLiteral("1首"));
    HDDownMgrViewController* page = show<HDDownMgrViewController>(QStringLiteral("下载管理"));
    page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, HDDownMgrViewController::Edit);
    page->tableView()->selectAll(true);
    page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, HDDownMgrViewController::Delete);
    ASSERT_TRUE(page->deleteConfirmation());
    page->doDelectAlertViewOkBtn(nullptr);
    ASSERT_TRUE(settleWork());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(DownloadMgr::downloadMgr()->finishTaskCount(), 0);
    EXPECT_EQ(MyFavorPlayList::myFavorPlayList()->songCount(), 0);
    EXPECT_EQ(RecentPlayList::recentPlayList()->songs().size(), 0);
    EXPECT_GE(postCount(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED")), 1);
    EXPECT_EQ(cellText(hub, Hub::Downloads), QStringLiteral("0首"));
    EXPECT_EQ(cellText(hub, Hub::Favourites), QStringLiteral("0首"));
    EXPECT_TRUE(page->tableView()->finishList().isEmpty());
    pages.clear();
    DownloadMgr::resetInstance();
}

// A heavy user deletes many finished downloads at once: their rows leave in one commit, not two
// for each task (a commit waits for the disk, and a crash amid them left some tasks' rows and not
// others'); the downloads left unmarked stay in their order, with their rows and files.
TEST_F(MineHub, DeletingManyFinishedDownloadsCommitsTheirRowsTogether)
{
    const CountedSyncs disk;
    restart(); // the database opened through the counting disk
    LocalScreenHooks::setFinishedDownloadRemover(
        [](const QStringList& hashes) { DownloadMgr::downloadMgr()->deleteFinishDownTasksByHashes(hashes); });
    constexpr int kTasks = 32;
    const auto mgr = DownloadMgr::downloadMgr();
    for (int i = 0; i < kTasks; ++i) {
        const QString title = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString file = addSongFile(title);
        auto song = std::make_shared<SongInfo>();
        song->setSongURL(file);
        song->setFileName(title);
        song->setMusictitle(title);
        song->setStrFileHash(QStringLiteral("hash-") + title);
        song->setStoreType(2);
        auto task = std::make_shared<DownTask>();
        task->setSongInfo(song);
        task->setSavePath(file);
        task->downProgress = 1.0;
        mgr->onNotifyBufferedWhenListen(task);
    }
    const QList<DownTaskPtr> listed = mgr->finishDownTask();
    ASSERT_EQ(listed.size(), kTasks);
    const QList<DownTaskPtr> kept = {listed.at(3), listed.at(20)};
    HDDownMgrViewController* page = show<HDDownMgrViewController>(QStringLiteral("下载管理"));
    page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, HDDownMgrViewController::Edit);
    HDDownMgrTableView* rows = page->tableView();
    rows->selectAll(true);
    for (const DownTaskPtr& t : kept) // below the divider row
        rows->didSelectRow(rows->m_tableView(), ui::IndexPath{0, 1 + int(listed.indexOf(t))});
    ASSERT_EQ(rows->allSelectItem_AlreadyDownLoad().size(), kTasks - 2);
    page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, HDDownMgrViewController::Delete);
    ASSERT_TRUE(page->deleteConfirmation());
    const int before = disk.syncs();

    page->doDelectAlertViewOkBtn(nullptr);
    ASSERT_TRUE(settleWork());

    EXPECT_LE(disk.syncs() - before, 12) << "a commit for each task";
    EXPECT_EQ(mgr->finishDownTask(), kept);
    for (const char* name : {"DownTask", "DownTaskCopy"})
        EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(name))), 2) << name;
    for (const DownTaskPtr& t : listed) {
        const bool stays = kept.contains(t);
        EXPECT_EQ(QFile::exists(t->savePath()), stays) << t->songInfo()->musictitle().toStdString();
        EXPECT_EQ(ManageAllMusic::isLocalMusicExistByPath(t->savePath()), stays);
    }
    EXPECT_EQ(page->tableView()->finishList(), kept);
    pages.clear();
    DownloadMgr::resetInstance();
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}
