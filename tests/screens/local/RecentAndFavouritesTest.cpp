/*
 * Takes the recently played and favourites pages through filling, editing, removal, a full disk, a
 * restart and a busy library. The tests put songs into the two list singletons, show a page, call
 * its bar handler as a button press would, and compare the table's row titles. Both lists show the
 * newest song first, so expected titles run opposite to the order of adding. What has to hold for
 * both pages alike is written once and looped over bothPages.
 */
#include "LibraryHold.h"
#include "LocalScreensFixture.h"

#include "commonview/HDLocalPlayListNoMusicView.h"
#include "download/DownloadNotice.h"
#include "screens/local/HDRecentlyPlayedViewController.h"
#include "screens/local/HDmyLoveMusicListViewController.h"
#include "screens/local/LocalTips.h"
#include "support/FileSizeLimit.h"
#include "support/OffMain.h"

#include <functional>
#include <vector>

namespace {

// The lists are singletons rather than members, so a page and a test meet through recentPlayList()
// and myFavorPlayList(), not through this fixture.
class RecentAndFavourites : public LocalScreensTest {
protected:
    SongInfoPtr song(const QString& title, const QString& url = {})
    {
        auto s = std::make_shared<SongInfo>();
        s->setMusictitle(title);
        s->setFileName(title);
        // Tests for null, not for empty: leaving out url creates a file in the song folder, while
        // a given url is taken as it is, with no file made for it.
        s->setSongURL(url.isNull() ? addSongFile(title) : url);
        s->setStrFileHash(QStringLiteral("hash-") + title);
        s->setStoreType(2);
        return s;
    }
    // Each page, with the title of the one song its list holds.
    struct PageCase {
        // Only a label for SCOPED_TRACE, to tell in a failure which page was on.
        const char* page;
        // Deferred, so that a test can first prepare the state the page is to be built in, such as
        // a library that is being held.
        std::function<LocalSongListPage*()> show;
        QString title;
    };
    // The two titles are told apart by position alone: recently played first, favourites second.
    std::vector<PageCase> bothPages(const QString& recentTitle, const QString& favouriteTitle)
    {
        return {{"recently played", [this] { return show<HDRecentlyPlayedViewController>(); }, recentTitle},
                {"favourites", [this] { return show<HDmyLoveMusicListViewController>(); }, favouriteTitle}};
    }
    // Enters edit mode before setting the selection, as the edit bar's actions expect. Rows index
    // the table as it stands now, so {0, 2} on C, B, A chooses C and A; each index must exist.
    void select(LocalSongListPage* page, const QList<int>& rows)
    {
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
        QList<CellInfoPtr> chosen;
        for (int r : rows)
            chosen << page->table()->cellInfos().at(r);
        page->table()->setSelectCellInfos(chosen);
    }
};

} // namespace

TEST_F(RecentAndFavourites, RecentListDropsVanishedMusicFolderSongsAndRemovesWithoutAsking)
{
    const auto recent = RecentPlayList::recentPlayList();
    // "Gone" has an address with no file made for it, unlike the other three.
    for (const auto& s : {song(QStringLiteral("A")), song(QStringLiteral("Gone"), QStringLiteral("ipod-library://item/nowhere.mp3")),
                          song(QStringLiteral("B")), song(QStringLiteral("C"))})
        recent->addRecentPlayItem(s, 1);

    auto* page = show<HDRecentlyPlayedViewController>();
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // Four songs were added and three are counted, so the vanished one has left the list itself
    // and not just the table.
    EXPECT_EQ(recent->songCount(), 3);

    // Chooses C and A, leaving B.
    select(page, {0, 2});
    // The songs are gone after one round of events, with no confirmation to answer in between.
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, LocalSongListPage::RemoveFromList);
    QApplication::processEvents();
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("B")}));
    EXPECT_FALSE(page->table()->isEditing());

    // Removal ended edit mode, so the next press is on the normal bar again.
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::CleanList);
    QApplication::processEvents();
    EXPECT_EQ(recent->songCount(), 0);
    // An emptied list hides its table and shows the empty-list view instead.
    EXPECT_TRUE(page->table()->isHidden());
    ASSERT_NE(page->noMusicView(), nullptr);
}

// The tip is the add worker's, over the root screen for a second.
TEST_F(RecentAndFavourites, EditActionsWithoutSelectionShowTheTip)
{
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("A")), 1);
    auto* page = show<HDRecentlyPlayedViewController>();
    for (int type : {LocalSongListPage::PlayLater, LocalSongListPage::AddToList, LocalSongListPage::Download,
                     LocalSongListPage::RemoveFromList}) {
        // Each round enters edit mode anew, because the Cancel at its end has left it.
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, type);
        QApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList{QStringLiteral("你还没选择歌曲")}) << type;
        EXPECT_EQ(workerTipForASecond(*clock, QStringLiteral("你还没选择歌曲")), "") << type;
        // The refused action keeps edit mode, so songs can still be chosen and the button pressed
        // again.
        EXPECT_TRUE(page->table()->isEditing()) << type;
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, LocalSongListPage::Cancel);
        QApplication::processEvents();
    }
}

TEST_F(RecentAndFavourites, FavouritesRemoveSelectedSongsAndFollowChanges)
{
    const auto favourites = MyFavorPlayList::myFavorPlayList();
    // Shown while the list is still empty, so the test can follow the page from the empty-list
    // view to rows.
    auto* page = show<HDmyLoveMusicListViewController>();
    EXPECT_TRUE(page->table()->isHidden());
    ASSERT_NE(page->noMusicView(), nullptr);

    favourites->addFavorItem(song(QStringLiteral("A")));
    favourites->addFavorItem(song(QStringLiteral("B")));
    favourites->addFavorItem(song(QStringLiteral("C")));
    // The page is already up, so the change is announced before its rows are read.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("my_favor_list_change"));
    QApplication::processEvents();
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // The empty-list view is taken away altogether, not left hidden behind the table.
    EXPECT_EQ(page->noMusicView(), nullptr);

    select(page, {0, 2});
    page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, LocalSongListPage::RemoveFromList);
    // Removing favourites involves work beyond this thread's events, so it is settled before rows
    // and count are read.
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(rowTitles(page->table()), QStringList({QStringLiteral("B")}));
    EXPECT_EQ(favourites->songCount(), 1);
    EXPECT_FALSE(page->table()->isEditing());
}

// On a full disk neither page drops a song the library still holds, and each says the removal
// failed.
TEST_F(RecentAndFavourites, RemovalsTheDiskCannotKeepLeaveTheSongsAndSaySo)
{
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("A")), 1);
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("F")));
    const auto removeOnAFullDisk = [this](LocalSongListPage* page) {
        // The choice is made before the disk fills, so only the removal itself meets the limit.
        select(page, {0});
        // The limit lasts as long as this object. The work is settled inside the same scope;
        // otherwise a late write could succeed after the limit is lifted and the song would really
        // go.
        FileSizeLimit full(0);
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, LocalSongListPage::RemoveFromList);
        EXPECT_TRUE(settleWork());
    };
    for (const PageCase& c : bothPages(QStringLiteral("A"), QStringLiteral("F"))) {
        SCOPED_TRACE(c.page);
        LocalSongListPage* page = c.show();
        removeOnAFullDisk(page);
        EXPECT_EQ(rowTitles(page->table()), QStringList{c.title});
        // The tip may come after the work has settled, so it is waited for rather than read once.
        EXPECT_TRUE(processEventsUntil([] { return addWorkerTip() == LocalTips::kSongsNotRemoved; }));
    }
    // Counted in the lists themselves, since a page could show a row its list no longer has.
    EXPECT_EQ(RecentPlayList::recentPlayList()->songCount(), 1);
    EXPECT_EQ(MyFavorPlayList::myFavorPlayList()->songCount(), 1);
}

// The download manager's notice of a finished task points the favourite streamed from the
// service at the downloaded file, when name, hash and extension match.
TEST_F(RecentAndFavourites, DownloadedFileTakesOverAStreamedFavourite)
{
    // Built by hand because song() sets another store type; here the song has a network address
    // and the hash "h", which the notices below are matched against.
    auto streamed = std::make_shared<SongInfo>();
    streamed->setFileName(QStringLiteral("X"));
    streamed->setMusictitle(QStringLiteral("X"));
    streamed->setStrFileHash(QStringLiteral("h"));
    streamed->setSongURL(QStringLiteral("http://127.0.0.1/x.mp3"));
    streamed->setStoreType(1);
    MyFavorPlayList::myFavorPlayList()->addFavorItem(streamed);
    // The page has to exist, because it is the one that receives the notice and changes the
    // favourite.
    show<HDmyLoveMusicListViewController>();
    // The file name is fixed at "X", so the calls differ only in hash and extension.
    const auto finished = [](const QString& hash, const QString& url) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(QStringLiteral("X"));
        s->setStrFileHash(hash);
        s->setSongURL(url);
        auto task = std::make_shared<DownTask>();
        task->setSongInfo(s);
        task->setSavePath(url);
        DownloadNotice::post(DownloadNotice::Finished, QVariant::fromValue(task));
        QCoreApplication::processEvents(); // the page takes the notice queued
    };
    // Two near misses come first: the right extension with another hash, then the right hash with
    // m4a against the favourite's mp3. Either one taken as a match would change the address
    // checked below.
    finished(QStringLiteral("other"), QStringLiteral("/d/x.mp3"));
    finished(QStringLiteral("h"), QStringLiteral("/d/x.m4a"));
    const auto favourite = MyFavorPlayList::myFavorPlayList()->songInfoForIndex(0);
    EXPECT_EQ(favourite->songURL(), QStringLiteral("http://127.0.0.1/x.mp3"));
    finished(QStringLiteral("h"), QStringLiteral("/d/x.mp3"));
    // Read through the pointer fetched before the last notice, so the song object itself was
    // changed and not replaced by another in the list.
    EXPECT_EQ(favourite->songURL(), QStringLiteral("/d/x.mp3"));
}

TEST_F(RecentAndFavourites, BothListsSurviveARestart)
{
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("Loved")));
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("Played")), 1);

    restart();

    // A new process reads each list on a worker before its page shows it.
    auto* favourites = show<HDmyLoveMusicListViewController>();
    // Both pages are built before either is waited for, so the two readings may overlap.
    auto* recent = show<HDRecentlyPlayedViewController>();
    // A table stays hidden until it has rows, so its appearance shows that the reading is done.
    EXPECT_TRUE(processEventsUntil([&] { return !favourites->table()->isHidden() && !recent->table()->isHidden(); }));
    EXPECT_EQ(rowTitles(favourites->table()), QStringList({QStringLiteral("Loved")}));
    EXPECT_EQ(rowTitles(recent->table()), QStringList({QStringLiteral("Played")}));
}

// A start on a slow disk with either page remembered: the page is built while the start-up thread
// still holds the library. It shows at once with neither rows nor the empty-list picture (an
// empty list there would be wrong), and the songs once the library answers.
TEST_F(RecentAndFavourites, APageBuiltWhileTheLibraryIsBusyShowsItsSongsOnceTheyAreRead)
{
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("Loved")));
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("Played")), 1);
    // bothPages only stores functions here; no page is built until c.show(), after the lists are
    // reset and the library is held.
    for (const PageCase& c : bothPages(QStringLiteral("Played"), QStringLiteral("Loved"))) {
        SCOPED_TRACE(c.page);
        MyFavorPlayList::reset(); // a new process: each list is read from its table again
        RecentPlayList::reset();
        // Taken after the resets and before the page is built, so the page meets a library that is
        // already busy. It ends with the round, which leaves the library free for the next one.
        LibraryHold library;
        LocalSongListPage* page = c.show();
        // Checked straight after show returns: a hold that had run to its end would mean the page
        // had sat waiting for it.
        EXPECT_FALSE(library.heldToItsEnd()) << "the page waited for the library";
        EXPECT_TRUE(page->table()->isHidden());
        EXPECT_EQ(page->noMusicView(), nullptr);

        // From here the reading can finish, and the table's appearance is the signal to compare
        // rows.
        library.release();
        EXPECT_TRUE(processEventsUntil([page] { return !page->table()->isHidden(); }));
        EXPECT_EQ(rowTitles(page->table()), QStringList{c.title});
        EXPECT_EQ(page->noMusicView(), nullptr);
    }
}

// Both pages refill on request; the favourites also when the library reports its songs read,
// from whichever thread, and the poster waits for the refill.
TEST_F(RecentAndFavourites, TheListsRefillOnRequest)
{
    auto* favouritesPage = show<HDmyLoveMusicListViewController>();
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("F")));
    // The rows are compared at once, with no events run in between, so the refill must be complete
    // when the call returns.
    favouritesPage->hdRefreshLocalPlayListView();
    EXPECT_EQ(rowTitles(favouritesPage->table()), QStringList{QStringLiteral("F")});
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("G")));
    // Posted from another thread, and again no events are run before the check: the post may
    // return only after the page has refilled on its own thread.
    offMain([] { platform::NotificationCenter::defaultCenter()->post(QStringLiteral("music_read_finished_app_run")); });
    EXPECT_EQ(rowTitles(favouritesPage->table()), QStringList({QStringLiteral("G"), QStringLiteral("F")}));

    auto* recentPage = show<HDRecentlyPlayedViewController>();
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("R")), 1);
    // The page was shown before "R" was added, so the row can only come from this refresh or a
    // later one than the first fill.
    recentPage->hdRefreshLocalPlayListView();
    EXPECT_EQ(rowTitles(recentPage->table()), QStringList{QStringLiteral("R")});
}
