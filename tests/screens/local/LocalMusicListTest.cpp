#include "LocalScreensFixture.h"

#include "commonview/HDLocalMusicListSimpTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadView.h"
#include "download/DownloadNotice.h"
#include "foundation/MXCommonTools.h"
#include "library/HDitoolsMonitorData.h"
#include "library/ManageMusicPlayList.h"
#include "platform/FileLookup.h"
#include "playback/PlayQueueMgr.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/LocalSongDeletion.h"
#include "screens/shell/AppDelegate.h"
#include "ui/Button.h"
#include "support/CountedSyncs.h"
#include "support/LogCapture.h"
#include "support/OffMain.h"
#include "ui/TableView.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

#include <sqlite3.h>

namespace {

using Page = HDLocalMusicListViewController;

class LocalMusicList : public LocalScreensTest {
protected:
    Page* open()
    {
        Page* page = show<Page>();
        return page;
    }
    // Fills the list again and waits for the rows.
    void refill(Page* page)
    {
        const int before = postCount(kLocalRowsIn);
        page->fillContent();
        EXPECT_TRUE(localRowsInSince(before));
    }
    static SongInfoPtr rowSong(const Page* page, int row) { return LocalSongListPage::songOf(page->table()->cellInfos().at(row)); }
    // Selects the rows with these titles in edit mode and taps the delete button.
    void deleteRows(Page* page, const QStringList& titles)
    {
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
        QList<CellInfoPtr> chosen;
        for (const auto& row : page->table()->cellInfos()) {
            if (titles.contains(row->m_title()))
                chosen << row;
        }
        page->table()->setSelectCellInfos(chosen);
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, LocalSongListPage::Delete);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(LocalMusicList, SortsMusicFolderSongsAndFilesUnderTheLetterIndex)
{
    addMusicFolderSongs({{QStringLiteral("爱"), QString()}});
    addSongFile(QStringLiteral("Apple"));
    addSongFile(QStringLiteral("3 Doors"));
    addSongFile(QStringLiteral("Zoo"));
    const int updates = postCount(QStringLiteral("notification_update_localmusiccount"));

    Page* page = open();

    EXPECT_EQ(rowTitles(page->table()),
              QStringList({QStringLiteral("Apple"), QStringLiteral("爱"), QStringLiteral("Zoo"), QStringLiteral("3 Doors")}));
    const auto index = page->musicTable()->sortIndexDict();
    EXPECT_EQ(index.value(QStringLiteral("A")), QStringLiteral("0"));
    EXPECT_EQ(index.value(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(index.value(QStringLiteral("Z")), QStringLiteral("2"));
    EXPECT_EQ(index.value(QStringLiteral("#")), QStringLiteral("3"));
    EXPECT_FALSE(page->table()->isHidden());
    EXPECT_EQ(page->noMusicView(), nullptr);
    EXPECT_GT(postCount(QStringLiteral("notification_update_localmusiccount")), updates);
    render(QStringLiteral("local_music_list"));
}

TEST_F(LocalMusicList, EmptyLibraryShowsThePlaceholder)
{
    Page* page = open();
    EXPECT_TRUE(page->table()->isHidden());
    ASSERT_NE(page->noMusicView(), nullptr);
    EXPECT_EQ(page->noMusicView()->frame().y(), 111);
    EXPECT_EQ(page->noMusicView()->frame().height(), 768 - 226);
}

// A song file that joins the library while the list shows (a download that ends, told from the
// download manager's thread) joins the list, as the hub's count beside it does; so does a file
// deleted on the download page leave it.
TEST_F(LocalMusicList, TheListFollowsSongFilesAddedOrDeletedElsewhere)
{
    Page* page = open();
    ASSERT_NE(page->noMusicView(), nullptr);

    const QString path = addSongFile(QStringLiteral("Fresh"));
    int before = postCount(kLocalRowsIn);
    std::thread([] { DownloadNotice::post(DownloadNotice::Finished, QVariant(), false); }).join();
    ASSERT_TRUE(localRowsInSince(before));
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("Fresh")}));
    EXPECT_FALSE(page->table()->isHidden());
    EXPECT_EQ(page->noMusicView(), nullptr);

    ASSERT_TRUE(QFile::remove(path));
    before = postCount(kLocalRowsIn);
    std::thread([] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
    }).join();
    ASSERT_TRUE(localRowsInSince(before));
    EXPECT_TRUE(page->table()->cellInfos().isEmpty());
    EXPECT_NE(page->noMusicView(), nullptr);
}

TEST_F(LocalMusicList, AFileRemovedBehindTheApplicationsBackLeavesTheList)
{
    const QString gone = addSongFile(QStringLiteral("Gone"));
    addSongFile(QStringLiteral("Kept"));
    Page* page = open();
    ASSERT_EQ(page->table()->cellInfos().size(), 2);

    ASSERT_TRUE(QFile::remove(gone));
    refill(page);

    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("Kept")}));
    page->didClickRow(0, page->table()->cellInfos().first());
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(engine.plays().first().song->musictitle(), QStringLiteral("Kept"));
}

// Song files enough for their folder to be read whole: the rows are still exactly the files there.
TEST_F(LocalMusicList, ManySongFilesOfOneFolderListOnlyThoseStillThere)
{
    QStringList kept;
    for (int i = 0; i < platform::FileLookup::kReadFolderAfter + 8; ++i) {
        const QString title = QStringLiteral("Song %1").arg(i, 2, 10, QChar(u'0'));
        const QString path = addSongFile(title);
        if (i % 9 == 4) {
            ASSERT_TRUE(QFile::remove(path));
        } else if (i == 10) { // a link that leads nowhere
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path));
        } else {
            kept << title;
        }
    }
    Page* page = open();
    EXPECT_EQ(rowTitles(page->table()), kept);
}

TEST_F(LocalMusicList, DeleteConfirmationSaysWhatWillGo)
{
    addMusicFolderSongs({{QStringLiteral("Device"), QString()}});
    addSongFile(QStringLiteral("One"));
    addSongFile(QStringLiteral("Two"));
    struct Case {
        QStringList rows;
        QString message;
        int deletable;
    };
    const QList<Case> cases = {
        {{QStringLiteral("One")}, QStringLiteral("确定删除“One”歌曲？"), 1},
        {{QStringLiteral("One"), QStringLiteral("Two")}, QStringLiteral("确定删除选择的2首歌曲吗？"), 2},
        {{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Device")},
         QStringLiteral("共选择3首歌曲，1首iPod歌曲不可删除，2首可删除， 确定删除？"), 2},
        {{QStringLiteral("Device")}, QStringLiteral("共选择1首歌曲，1首iPod歌曲不可删除，0首可删除"), 0},
    };
    Page* page = open();
    for (const Case& c : cases) {
        deleteRows(page, c.rows);
        ASSERT_NE(page->delectAlertView(), nullptr);
        EXPECT_EQ(page->delectAlertView()->MessageLabel()->text(), c.message) << c.rows.join(u',').toStdString();
        EXPECT_EQ(page->m_delSongs().size(), c.deletable);
        EXPECT_FALSE(page->table()->isEditing());
        page->doDelectAlertViewCancelBtn(nullptr);
    }
    EXPECT_EQ(page->table()->cellInfos().size(), 3);
}

TEST_F(LocalMusicList, OnlyMusicFolderSongsSelectedDeletesNothing)
{
    addMusicFolderSongs({{QStringLiteral("Device"), QString()}});
    Page* page = open();
    deleteRows(page, {QStringLiteral("Device")});
    page->doDelectAlertViewOkBtn(nullptr);
    ASSERT_TRUE(settleWork());
    EXPECT_TRUE(QFile::exists(music + QStringLiteral("/Device.mp3")));
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("Device")}));
    EXPECT_EQ(postCount(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED")), 1);
}

TEST_F(LocalMusicList, DeletingThePlayingSongStopsItAndPlaysTheNextASecondLater)
{
    const QString b = addSongFile(QStringLiteral("B"), 50);
    addSongFile(QStringLiteral("A"), 60);
    addSongFile(QStringLiteral("C"), 40);
    Page* page = open();
    const QList<SongInfoPtr> songs = page->tableSongs();
    ASSERT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs(songs);
    queue->setCurPlayIndex(1);
    engine.setCurPlaySongInfo(songs.at(1));
    MyFavorPlayList::myFavorPlayList()->addFavorItem(songs.at(1));
    RecentPlayList::recentPlayList()->addRecentPlayItem(songs.at(1), 1);

    deleteRows(page, {QStringLiteral("B")});
    page->doDelectAlertViewOkBtn(nullptr);
    ASSERT_TRUE(settleWork());

    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(ManageAllMusic::isLocalMusicExistByPath(b));
    EXPECT_EQ(MyFavorPlayList::myFavorPlayList()->songCount(), 0);
    EXPECT_EQ(RecentPlayList::recentPlayList()->songCount(), 0);
    EXPECT_TRUE(engine.calls().contains(QStringLiteral("stop")));
    EXPECT_EQ(queue->songCount(), 2);
    EXPECT_EQ(queue->curPlayIndex(), 0);
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_GE(postCount(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED")), 1);
    EXPECT_TRUE(engine.plays().isEmpty());

    advance(LocalSongDeletion::kPlayNextDelayMs);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(engine.plays().first().song->musictitle(), QStringLiteral("C"));
}

TEST_F(LocalMusicList, DeletingTheFirstPlayingSongPointsTheQueueBeforeItsStart)
{
    addSongFile(QStringLiteral("A"), 60);
    addSongFile(QStringLiteral("B"), 50);
    Page* page = open();
    const QList<SongInfoPtr> songs = page->tableSongs();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs(songs);
    queue->setCurPlayIndex(0);
    engine.setCurPlaySongInfo(songs.at(0));

    LocalSongDeletion::run({songs.at(0)}, LocalSongDeletion::Origin::LocalMusicList, {});

    EXPECT_EQ(queue->curPlayIndex(), -1);
    EXPECT_EQ(queue->songCount(), 1);
    advance(LocalSongDeletion::kPlayNextDelayMs);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(engine.plays().first().song->musictitle(), QStringLiteral("B"));
}

// A song of the service plays from a queue (its records have no file address): deleting a
// downloaded song leaves the queue on the playing song, so that next and previous go on from it.
TEST_F(LocalMusicList, DeletingAnotherSongKeepsTheQueueOnThePlayingOnlineSong)
{
    const auto song = [](const QString& title, const QString& url) {
        auto s = std::make_shared<SongInfo>();
        s->setMusictitle(title);
        s->setFileName(title);
        s->setStrFileHash(QString::fromLatin1(QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Md5).toHex()));
        s->setSongURL(url);
        s->setStoreType(url.isNull() ? 1 : 2);
        return s;
    };
    struct Case {
        const char* queue;
        bool downloadedQueued;
        int playing, expected;
    };
    for (const Case& c : {Case{"online songs only", false, 2, 2}, Case{"the downloaded song first", true, 3, 2}}) {
        SCOPED_TRACE(c.queue);
        const QString title = QStringLiteral("Downloaded %1").arg(c.playing);
        const SongInfoPtr downloaded = song(title, addSongFile(title));
        QList<SongInfoPtr> songs;
        if (c.downloadedQueued)
            songs << downloaded;
        for (const char* online : {"First", "Second", "Third", "Fourth"})
            songs << song(QString::fromLatin1(online), QString());
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
        queue->addSongs(songs);
        queue->setCurPlayIndex(c.playing);
        engine.setCurPlaySongInfo(songs.at(c.playing));

        LocalSongDeletion::run({downloaded}, LocalSongDeletion::Origin::LocalMusicList, {});

        EXPECT_EQ(queue->curPlayIndex(), c.expected);
        const SongInfoPtr current = queue->songInfoForIndex(queue->curPlayIndex());
        EXPECT_EQ(current ? current->musictitle() : QString(), songs.at(c.playing)->musictitle());
        EXPECT_FALSE(engine.calls().contains(QStringLiteral("stop")));
    }
}

// The rows a deletion takes from each table go in one commit, not one for each song: a commit
// waits for the disk. A crash leaves the file as last committed, so what another reader of the
// file finds while the engine stops the playing song is what a crash there leaves: the library
// rows of all the deleted songs or of none, never of some.
TEST_F(LocalMusicList, ADeletionCommitsEachTablesRowsTogether)
{
    const CountedSyncs disk;
    restart(); // the database opened through the counting disk
    for (int i = 0; i < 20; ++i)
        addSongFile(QStringLiteral("Song %1").arg(i, 2, 10, QLatin1Char('0')));
    const QList<SongInfoPtr> songs = ManageAllMusic::allCacheSongsDesHasingAddTime();
    ASSERT_EQ(songs.size(), 20);
    for (const auto& song : songs) {
        MyFavorPlayList::myFavorPlayList()->addFavorItem(song);
        RecentPlayList::recentPlayList()->addRecentPlayItem(song, 1);
    }
    engine.setCurPlaySongInfo(songs.at(10));
    int rowsAtTheStop = -1;
    engine.onStop = [&rowsAtTheStop] {
        sqlite3* reader = nullptr;
        const QByteArray path = SqliteDataPersistence::databasePath().toUtf8();
        sqlite3_stmt* count = nullptr;
        if (sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(reader, "SELECT count(*) FROM allmusic", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rowsAtTheStop = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(reader);
    };
    const int before = disk.syncs();

    LocalSongDeletion::run(songs, LocalSongDeletion::Origin::LocalMusicList, {});

    EXPECT_LE(disk.syncs() - before, 6) << "a commit for each song";
    EXPECT_TRUE(rowsAtTheStop == 20 || rowsAtTheStop == 0) << rowsAtTheStop << " of 20 rows left at the stop";
    EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM allmusic")), 0);
    EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM MyFavor")), 0);
    EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM RecentPlayListTableV3")), 0);
    EXPECT_EQ(MyFavorPlayList::myFavorPlayList()->songCount(), 0);
    EXPECT_EQ(RecentPlayList::recentPlayList()->songCount(), 0);
    engine.onStop = nullptr;
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}

TEST_F(LocalMusicList, DeletionNeverLeavesTheSongFoldersNorRemovesAFolder)
{
    const QString documents = fileengine::GetDocumentPath();
    const QString outside = db->home.file(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QDir().mkpath(documents + QStringLiteral("/mxmusic/sub"));
    const QString victim = outside + QStringLiteral("/victim.mp3");
    makeTaggedMp3(victim, QStringLiteral("victim"), QString());
    ASSERT_TRUE(QFile::link(outside, documents + QStringLiteral("/mxmusic/link")));
    const QStringList urls = {
        documents + QStringLiteral("/mxmusic/../../outside/victim.mp3"),
        documents + QStringLiteral("/mxmusic/link/victim.mp3"),
        documents + QStringLiteral("/ShareSongs/../../outside/victim.mp3"),
        documents + QStringLiteral("/mxmusic/sub"),
        documents + QStringLiteral("/mxmusic/"),
        outside + QStringLiteral("/victim.mp3"),
    };
    QList<SongInfoPtr> songs;
    for (const QString& url : urls) {
        auto song = std::make_shared<SongInfo>();
        song->setSongURL(url);
        song->setMusictitle(QStringLiteral("victim"));
        songs << song;
    }

    LocalSongDeletion::run(songs, LocalSongDeletion::Origin::LocalMusicList, {});

    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/mxmusic/sub")).isDir());
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/mxmusic")).isDir());
}

// The application's end waits for a deletion under way, and a commit waits for the disk: ten
// thousand songs deleted with a commit for each row of each list held the end for tens of seconds.
TEST_F(LocalMusicList, ADeletionCommitsTheRowsOfEachListTogether)
{
    const CountedSyncs disk;
    restart(); // the database opened through the counting disk
    constexpr int kSongs = 30;
    addSongFiles(kSongs);
    const QString kept = addSongFile(QStringLiteral("Kept"), 10);
    Page* page = open();
    QList<SongInfoPtr> doomed;
    for (const SongInfoPtr& song : page->tableSongs()) {
        MyFavorPlayList::myFavorPlayList()->addFavorItem(song);
        RecentPlayList::recentPlayList()->addRecentPlayItem(song, 1);
        if (song->songURL() != kept)
            doomed << song;
    }
    ASSERT_EQ(doomed.size(), kSongs);
    const int before = disk.syncs();

    LocalSongDeletion::run(doomed, LocalSongDeletion::Origin::LocalMusicList, {});

    EXPECT_LE(disk.syncs() - before, 9) << "a commit for each row";
    EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM allmusic")), 1);
    EXPECT_TRUE(ManageAllMusic::isLocalMusicExistByPath(kept));
    for (const auto& list : {std::static_pointer_cast<StoredSongList>(MyFavorPlayList::myFavorPlayList()),
                             std::static_pointer_cast<StoredSongList>(RecentPlayList::recentPlayList())}) {
        EXPECT_EQ(list->songCount(), 1);
        EXPECT_EQ(list->indexForSongURL(kept), 0);
    }
    for (const char* table : {"MyFavor", "RecentPlayListTableV3"})
        EXPECT_EQ(db->count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 1) << table;
    settleWork();
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}

TEST_F(LocalMusicList, TappingThePlayingRowPausesAndResumes)
{
    addSongFile(QStringLiteral("A"));
    Page* page = open();
    const CellInfoPtr row = page->table()->cellInfos().first();
    engine.setCurPlaySongInfo(rowSong(page, 0));
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs(page->tableSongs());
    engine.playing = true;

    page->didClickRow(0, row);
    EXPECT_TRUE(engine.calls().contains(QStringLiteral("pause")));
    EXPECT_TRUE(engine.plays().isEmpty());
    EXPECT_EQ(g_playListType, PlayListLocal);

    // Paused, the same tap plays on through the engine's toggle: the song is not asked for again.
    engine.playing = false;
    page->didClickRow(0, row);
    EXPECT_TRUE(engine.calls().contains(QStringLiteral("play")));
    EXPECT_TRUE(engine.plays().isEmpty());
}

TEST_F(LocalMusicList, TapsInEditModeTickRows)
{
    addSongFile(QStringLiteral("A"));
    addSongFile(QStringLiteral("B"));
    Page* page = open();
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
    advance(300);
    ui::TableView* inner = page->table()->m_tableView();
    tap(inner->convertRect(QRectF(0, 50, inner->width(), 50), nullptr).center());
    QApplication::processEvents();
    ASSERT_EQ(page->table()->selectCellInfos().size(), 1);
    EXPECT_EQ(page->table()->selectCellInfos().first()->m_title(), QStringLiteral("B"));
    EXPECT_TRUE(engine.plays().isEmpty());

    // A refill meanwhile (an import that ended) keeps the pick.
    refill(page);
    ASSERT_EQ(page->table()->selectCellInfos().size(), 1);
    EXPECT_EQ(page->table()->selectCellInfos().first()->m_title(), QStringLiteral("B"));
}

// Switching to another tab always leaves the page in its normal bar, from either bar.
TEST_F(LocalMusicList, SwitchingTabsEndsInTheNormalBar)
{
    addSongFile(QStringLiteral("A"));
    Page* page = open();
    ASSERT_EQ(page->phmv()->CurrentIndex(), 0);
    page->topViewWillSwitch();
    advance(300);
    EXPECT_EQ(page->phmv()->CurrentIndex(), 0) << "a switch from the normal bar";
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
    advance(300);
    ASSERT_EQ(page->phmv()->CurrentIndex(), 1);
    page->topViewWillSwitch();
    advance(300);
    EXPECT_EQ(page->phmv()->CurrentIndex(), 0) << "a switch from the edit bar";
}

// The mark that the program itself deletes songs is cleared at once, or 16 s after asking.
TEST_F(LocalMusicList, TheProgramsDeletionMarkIsClearedNowOrSixteenSecondsLater)
{
    const auto share = SongShareMgr::songShareMgr();
    share->setIsDeletingFileByPrograme(true);
    LocalSongDeletion::deletingFileStatusContinus();
    EXPECT_FALSE(share->isDeletingFileByPrograme());

    share->setIsDeletingFileByPrograme(true);
    LocalSongDeletion::deletingFileStatusContinusOnMainUI();
    advance(15900);
    EXPECT_TRUE(share->isDeletingFileByPrograme());
    advance(200);
    EXPECT_FALSE(share->isDeletingFileByPrograme());
}

// A device song the engine could not find has the music folder read again, on a thread, with the
// import tip up meanwhile: a song put into the folder since the last import is listed, and the
// import's end goes to the now-playing screen.
TEST_F(LocalMusicList, AMissingDeviceSongHasTheMusicFolderReadAgain)
{
    addMusicFolderSongs({{QStringLiteral("Before"), QStringLiteral("Singer")}});
    ASSERT_EQ(ManageAllMusic::iPodcount(), 1);
    makeTaggedMp3(music + QStringLiteral("/After.mp3"), QStringLiteral("After"), QStringLiteral("Singer"));
    std::atomic<int> ends{0};
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ipod_music_synchfinish_for_playView"), &ends,
        [&](const QString&, const QVariantMap&) { ++ends; });

    AppDelegate::syingIpodOnMain();
    EXPECT_TRUE(processEventsUntil([&] { return addWorkerTip() == QStringLiteral("iPod同步中，请稍候..."); }));
    EXPECT_TRUE(processEventsUntil([&] { return ManageAllMusic::iPodcount() == 2 && ends > 0; }));
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    platform::NotificationCenter::defaultCenter()->removeObserver(&ends);
    g_isIpodSyndingForPlayView = false; // the now-playing screen takes it back at the end
}

// A burst of changes to the music folder handed to the page asks for one import, 5 s after the
// last change, with its tip; the list then shows the new song. In the background or while an
// import runs the change is dropped. The page does not follow the library's change signal itself,
// and the library's own watcher is kept out, so only the handler can start it.
TEST_F(LocalMusicList, AMusicFolderChangeImportsFiveSecondsAfterTheLastChange)
{
    const auto watcher = HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    watcher->removeNotify();
    const auto restore = qScopeGuard([watcher] {
        watcher->registerNotify();
        HDitoolsMonitorData::setBackgroundTest({});
    });
    Page* page = open();
    advance(Page::kImportCheckDelayMs);
    ASSERT_TRUE(settleWork()) << "the page's first count of the music folder is done";
    ASSERT_FALSE(g_isStart) << "nothing to import yet";
    makeTaggedMp3(music + QStringLiteral("/New.mp3"), QStringLiteral("New"), QString());
    const auto library = DeviceMusicLibrary::defaultMediaLibrary();
    // The import reads the folder on the thread that asks for it and says so there: never the
    // main thread, which answers no tap while the folder is read.
    std::atomic<int> reads = 0;
    std::atomic<bool> readOnMain = false;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ipod_music_synch_finish"), &reads, [&reads, &readOnMain](const QString&, const QVariantMap&) {
            readOnMain = readOnMain || QThread::currentThread() == qApp->thread();
            ++reads;
        });
    const auto unobserve = qScopeGuard([&reads] { platform::NotificationCenter::defaultCenter()->removeObserver(&reads); });

    const struct {
        const char* when;
        bool background;
        bool importRuns;
    } cases[] = {{"in the background", true, false}, {"while an import runs", false, true}, {"in the foreground", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        HDitoolsMonitorData::setBackgroundTest([&c] { return c.background; });
        g_isStart = c.importRuns;
        page->mediaLibraryChanged();
        advance(3000);
        page->mediaLibraryChanged();
        advance(Page::kLibraryQuietMs - 10);
        EXPECT_EQ(reads, 0) << "not before 5 s have passed since the last change";
        clock->advance(10);
        const bool imports = !c.background && !c.importRuns;
        if (imports)
            EXPECT_TRUE(processEventsUntil([&] { return reads == 1; }));
        else
            EXPECT_EQ(reads, 0);
        EXPECT_FALSE(readOnMain) << "the music folder was read on the main thread";
        if (!imports) {
            EXPECT_EQ(g_isStart, c.importRuns);
            g_isStart = false;
            continue;
        }
        EXPECT_EQ(addWorkerTip(), QStringLiteral("iPod同步中，请稍候..."));
        ASSERT_TRUE(processEventsUntil([&] { return rowTitles(page->table()).contains(QStringLiteral("New")); }));
        EXPECT_EQ(addWorkerTip(), Page::kImportDone);
    }
    emit library->libraryDidChange();
    advance(Page::kLibraryQuietMs);
    EXPECT_EQ(reads, 1) << "the library's change signal does not reach the page";
    EXPECT_FALSE(g_isStart);
}

// The sync button's import reads the music folder off the main thread, and the list shows the
// new song once it is written.
TEST_F(LocalMusicList, TheSyncButtonReadsTheMusicFolderOffTheMainThread)
{
    Page* page = open();
    advance(Page::kImportCheckDelayMs);
    ASSERT_TRUE(settleWork()) << "the page's first count of the music folder is done";
    makeTaggedMp3(music + QStringLiteral("/New.mp3"), QStringLiteral("New"), QString());
    std::atomic<bool> readOnMain = true;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ipod_music_synch_finish"), &readOnMain,
        [&readOnMain](const QString&, const QVariantMap&) { readOnMain = QThread::currentThread() == qApp->thread(); });
    const auto unobserve = qScopeGuard([&readOnMain] { platform::NotificationCenter::defaultCenter()->removeObserver(&readOnMain); });
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Synchronize);
    EXPECT_EQ(addWorkerTip(), QStringLiteral("iPod同步中，请稍候..."));
    ASSERT_TRUE(processEventsUntil([&] { return rowTitles(page->table()).contains(QStringLiteral("New")); }));
    EXPECT_FALSE(readOnMain) << "the music folder was read on the main thread";
}

// The page's counts of the music folder run on the operation pool, which the application's end
// waits for, and read every file's tags: once the imports are stopped a count reads no file.
TEST_F(LocalMusicList, TheApplicationsEndStopsTheCountsOfTheMusicFolder)
{
    const struct {
        const char* check;
        bool afterAnImport;
    } cases[] = {{"the page's first check", false}, {"the check after an import", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        open();
        if (c.afterAnImport) {
            advance(Page::kImportCheckDelayMs);
            ASSERT_TRUE(settleWork());
        }
        for (int i = 0; i < 20; ++i)
            QFile(music + QStringLiteral("/empty%1.mp3").arg(i)).open(QIODevice::WriteOnly);
        HDLocalSyncMgr::localSyncMgr()->stopImports();
        const LogCapture log("default");
        if (c.afterAnImport)
            platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_music_synch_data_already_to_db"));
        else
            advance(Page::kImportCheckDelayMs);
        ASSERT_TRUE(settleWork());
        EXPECT_EQ(log.linesWith({QStringLiteral("holds no audio")}), QStringList()) << "files read after the stop";
        EXPECT_FALSE(g_isStart);
        HDLocalSyncMgr::localSyncMgr()->openImports();
        for (int i = 0; i < 20; ++i)
            QFile::remove(music + QStringLiteral("/empty%1.mp3").arg(i));
    }
}

// The list's check after an import counts the library off the main thread; finding the counts
// equal it turns the import's sheet into "同步完成" and reloads the list. When the shell told the
// end as the songs were written and that tip has gone meanwhile, the reloaded list gets no second.
TEST_F(LocalMusicList, TheListsCheckAfterAnImportTellsItsEndOnce)
{
    open();
    advance(Page::kImportCheckDelayMs);
    ASSERT_TRUE(settleWork()) << "the page's first count of the music folder is done";
    HDaddMusicData* worker = HDaddMusicData::getHDaddMusicDataInstance();
    const struct {
        const char* before;
        bool toldAndGone;
        QString shown;
    } cases[] = {
        {"the import's sheet up", false, Page::kImportDone},
        {"the end told and gone", true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        worker->showTipsForIpodListSyIng();
        if (c.toldAndGone) {
            worker->showTipsForAddMusicsFinish(Page::kImportDone);
            advance(HDaddMusicData::kTipMs);
            ASSERT_EQ(addWorkerTip(), QString());
        }
        const int reloads = postCount(QStringLiteral("notification_update_localmusiccount"));
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_music_synch_data_already_to_db"));
        ASSERT_TRUE(processEventsUntil([&] {
            settleWork();
            return postCount(QStringLiteral("notification_update_localmusiccount")) > reloads;
        })) << "the list was not reloaded";
        EXPECT_EQ(addWorkerTip(), c.shown);
        advance(HDaddMusicData::kTipMs);
    }
}

// The end of an import reloads the list on the main thread, whichever thread tells it; a page
// that went meanwhile is not reached.
TEST_F(LocalMusicList, TheImportEndReloadsTheListFromAnyThread)
{
    Page* page = open();
    ASSERT_TRUE(page->table()->cellInfos().isEmpty());
    addSongFile(QStringLiteral("Later"));
    offMain([page] { page->ipodSynFinish(); });
    ASSERT_TRUE(processEventsUntil([&] { return rowTitles(page->table()) == QStringList{QStringLiteral("Later")}; }));

    auto gone = std::make_shared<Page>();
    offMain([&gone] { gone->ipodSynFinish(); });
    gone.reset();
    QApplication::processEvents();
}

// The library is read on a worker and the rows handed to the table: the window answers however
// long the read takes (a library of tens of thousands of songs held the main thread for seconds).
// Fills asked for during a read read once more after it and show their rows once; a page that
// went before its rows came is left alone.
TEST_F(LocalMusicList, TheListIsReadOffTheMainThreadAndFillsAskedMeanwhileShowOnce)
{
    addSongFile(QStringLiteral("First"), 60);
    Page* page = open();
    ASSERT_EQ(rowTitles(page->table()), QStringList{QStringLiteral("First")});
    addSongFile(QStringLiteral("Second"), 30);
    const int before = postCount(kLocalRowsIn);

    // The database is held busy meanwhile; a fill that read on the main thread waits for it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    std::atomic<bool> heldToTheEnd{false};
    std::thread holder([&] {
        DataPersistenceFactory::dataPersistence()->runOnQueue([&] {
            holding = true;
            heldToTheEnd = released.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
        });
    });
    bool let = false;
    const auto letGo = [&] {
        if (std::exchange(let, true))
            return;
        release.set_value();
        holder.join();
    };
    const auto atTheEnd = qScopeGuard(letGo);
    ASSERT_TRUE(processEventsUntil([&] { return holding.load(); }));
    page->fillContent();
    page->fillContent();
    page->fillContent();
    auto gone = std::make_shared<Page>();
    QApplication::processEvents();
    gone.reset();
    EXPECT_FALSE(heldToTheEnd.load()) << "a fill waited on the main thread for the library";
    EXPECT_EQ(rowTitles(page->table()), QStringList{QStringLiteral("First")}) << "the rows stay until the read ends";

    letGo();
    ASSERT_TRUE(processEventsUntil([&] { return postCount(kLocalRowsIn) > before; }));
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(postCount(kLocalRowsIn), before + 1) << "one showing for the fills asked during a read, none for a page gone";
    EXPECT_EQ(rowTitles(page->table()), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

// collectionListArray holds the songs in row order after a fill, and the user's local play
// lists with their song counts after loadLocalPlayLists, which leaves the rows alone.
TEST_F(LocalMusicList, TheListArrayHoldsTheSongsOrTheLocalPlayLists)
{
    const QString b = addSongFile(QStringLiteral("B"));
    addSongFile(QStringLiteral("A"));
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("晨")));
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("Empty")));
    ASSERT_TRUE(ManageMusicPlayList::AddMusic(b, QStringLiteral("晨"), 1));
    Page* page = open();
    const auto titles = [&] {
        QStringList out;
        for (const Page::ListEntry& entry : page->collectionListArray()) {
            if (const auto* song = std::get_if<SongInfoPtr>(&entry))
                out << QStringLiteral("song ") + (*song)->musictitle();
            else
                out << QStringLiteral("list %1 %2")
                           .arg(std::get<LocalItemInfo>(entry).localItemTitle)
                           .arg(std::get<LocalItemInfo>(entry).localItemSongsCount);
        }
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"song A", "song B"}));

    page->loadLocalPlayLists();
    QStringList lists = titles();
    lists.sort();
    EXPECT_EQ(lists, (QStringList{"list Empty 0", QStringLiteral("list 晨 1")}));
    EXPECT_EQ(rowTitles(page->table()), (QStringList{"A", "B"}));

    refill(page);
    EXPECT_EQ(titles(), (QStringList{"song A", "song B"}));
}
