/*
 * Opens an add-to-list sheet or a delete confirmation on one screen after another, sends a push
 * message, and checks that the overlay is gone and the pushed page lies topmost. SetUp puts a fake
 * service and a private bus around the screens and points their sheet hooks at CollectEntry. A
 * push goes from sendPush over D-Bus to a PushReceiver, through PushEntry, and ends in the song
 * list opener from SetUp, which keeps its page in newPage. Overlays are found by comparing the
 * root's subviews before and after an action, so each round empties the root when it is done.
 */
#include "LocalScreensFixture.h"
#include "support/ConnectedEnvironment.h"
#include "support/FakeService.h"
#include "support/SessionBus.h"

#include "commonview/HDSmallSimpleTableView.h"
#include "download/DownloadMgr.h"
#include "onlinelist/HDDataItem.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/NetListTypeTable.h"
#include "screens/collect/CollectEntry.h"
#include "screens/download/HDDownMgrViewController.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/HDRecentlyPlayedViewController.h"
#include "screens/local/HDmyLoveMusicListViewController.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "screens/share/HDPushNotificationHandler.h"
#include "screens/share/PushEntry.h"
#include "settings/HttpSharedQueue.h"
#include "settings/ServiceHost.h"
#include "share/PushReceiver.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <algorithm>
#include <functional>

namespace {

// The screens that open an add-to-list sheet or a delete confirmation, with the sheet the shell
// installs, and push messages that arrive over a private session bus while the application is in
// the background, so they open their song list at once.
class PushClosesOverlays : public LocalScreensTest {
protected:
    void SetUp() override
    {
        LocalScreensTest::SetUp();
        // A failed ASSERT here leaves SetUp, and gtest then skips the test body but still runs
        // TearDown, so the resets there must also work when no hook was set.
        ASSERT_TRUE(bus.ok());
        service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        // The two songs here are the two rows showOnlineList waits for; change the number in both
        // places.
        service.route("GET", QStringLiteral("/new/app/i/quku.php"),
                      FakeService::Reply::json(R"({"status":1,"recordcount":2,"data":[)"
                                               R"({"filename":"Singer - One","hash":"H1"},)"
                                               R"({"filename":"Singer - Two","hash":"H2"}]})"));
        ServiceHost::setOverride(service.baseUrl());
        // The online list's request goes out whatever network state earlier tests left.
        ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());
        // Two hooks take the songs alone and share this lambda. The online list's hooks also pass
        // a string: the one for chosen rows drops it, the one for the whole list hands it on as
        // the title.
        const auto sheet = [](const QList<SongInfoPtr>& songs) { return CollectEntry::showAddToListDialog(songs); };
        LocalScreenHooks::setAddToListSheet(sheet);
        HDSearchMusicViewController::setAddToListHandler(sheet);
        HDRazOdezoListViewController::setAddToListHook(
            [](const QList<SongInfoPtr>& songs, const QString&) { return CollectEntry::showAddToListDialog(songs); });
        HDRazOdezoListViewController::setAddWholeListHook([](const QList<SongInfoPtr>& songs, const QString& title) {
            return CollectEntry::showAlbumAddToListDialog(songs, title);
        });
        HDPushNotificationHandler::resetInstance();
        HDPushNotificationHandler::setActiveSource([] { return false; });
        // Stands in for the real song list page with a plain view as large as the root, so the
        // test needs no list data for it. The root holds the view; newPage only points at it. The
        // lambda captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        HDPushNotificationHandler::setSongListOpener([this](const QString& title, qint64, int) {
            newPage = new ui::View(root()->bounds());
            newPage->setObjectName(title);
            root()->addSubview(newPage);
        });
        DownloadMgr::downloadMgr()->setIsWaitingCache(true); // tasks stay queued
    }
    void TearDown() override
    {
        // The hooks go first, while the fixture they may refer to is still whole. The service
        // members are destroyed only after TearDown returns, so the shared connections are closed
        // here while the service still exists.
        HDPushNotificationHandler::setActiveSource({});
        HDPushNotificationHandler::setSongListOpener({});
        HDPushNotificationHandler::resetInstance();
        HDSearchMusicViewController::setAddToListHandler({});
        HDRazOdezoListViewController::setAddToListHook({});
        HDRazOdezoListViewController::setAddWholeListHook({});
        CollectEntry::reset();
        LocalScreensTest::TearDown();
        HDNetListData::reset();
        ServiceEnvironment::setInstance(nullptr);
        ServiceHost::setOverride(QString());
        // Closes kept-alive connections, so the service need not wait for them to time out.
        HttpSharedQueue::shutdown();
        DownloadMgr::resetInstance();
    }

    // A push message naming a song list, as the push service sends it to the application's
    // receiver on the session bus.
    bool sendPush()
    {
        QDBusConnection sender = bus.connect(QStringLiteral("sender"));
        QDBusMessage call = QDBusMessage::createMethodCall(PushReceiver::kServiceName, PushReceiver::kObjectPath,
                                                           PushReceiver::kInterface, QStringLiteral("Push"));
        call << QStringLiteral(R"({"mubix":{"type":2,"id":"88","title":"推送"}})");
        // The call is asynchronous because this thread must keep running its event loop while the
        // receiver answers; a blocking call would stop that loop. A reply without arguments makes
        // value(0) an invalid QVariant, which reads as false and fails the caller's assertion.
        QDBusPendingCall pending = sender.asyncCall(call);
        processEventsUntil([&] { return pending.isFinished(); });
        return pending.reply().arguments().value(0).toBool();
    }

    // The views other than pages that came over the window's root view while open ran.
    QList<QPointer<ui::View>> overlaysOf(const std::function<void()>& open)
    {
        // The snapshot has to be taken before open runs, since whatever is missing from it counts
        // as new.
        const QList<ui::View*> before = root()->subviews();
        open();
        advance(400);
        // QPointer, because the push may delete an overlay while the test still holds the list;
        // the entry then turns null instead of dangling.
        QList<QPointer<ui::View>> added;
        for (ui::View* v : root()->subviews()) {
            // The screen's own view is new under the root as well. With a page and its sheet
            // added, the page is skipped here and one entry remains.
            const bool page = std::any_of(pages.cbegin(), pages.cend(), [v](const auto& p) { return p->view() == v; });
            if (!before.contains(v) && !page)
                added << v;
        }
        return added;
    }

    // Songs whose files lie in the song folder, in the lists the screens show.
    SongInfoPtr song(const QString& title)
    {
        // The title also serves as file name and as the end of the hash: "Played" gets
        // "hash-Played", so songs with different titles have different hashes.
        auto s = std::make_shared<SongInfo>();
        s->setMusictitle(title);
        s->setFileName(title);
        s->setSongURL(addSongFile(title));
        s->setStrFileHash(QStringLiteral("hash-") + title);
        s->setStoreType(2);
        return s;
    }
    // Edit mode, every row chosen, then the edit bar's button.
    static void chooseAllAnd(LocalSongListPage* page, int button)
    {
        // Edit mode comes before the selection, and the selection before the action, which works
        // on the rows chosen at that moment. The bar's handler is called directly, with null in
        // place of the pressed button.
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_normal(), nullptr, LocalSongListPage::Edit);
        page->table()->setSelectCellInfos(page->table()->cellInfos());
        page->PageHeadViewTypeButtonTouhcUpInside(page->pv_edit(), nullptr, button);
    }
    // Same sequence for the downloads page, but the rows are chosen through the edit bar's own
    // SelectAll instead of by setting the table's selection.
    static void chooseAllAnd(HDDownMgrViewController* page, int button)
    {
        page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, HDDownMgrViewController::Edit);
        page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, HDDownMgrViewController::SelectAll);
        page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, button);
    }
    // Sends no search request: the answer is parsed here and handed to the page as if it had just
    // arrived, which gives the table one row to choose.
    HDSearchMusicViewController* showSearchResult()
    {
        auto* page = show<HDSearchMusicViewController>(QStringLiteral("歌曲"));
        HDDataItem item;
        item.data = NetListTypeTable::tokenData(
            18, R"({"status":1,"songcount":1,"songdata":[{"filename":"Singer - Found","hash":"H1","singer":"Singer"}]})");
        page->didReceiveData(&item);
        QApplication::processEvents();
        return page;
    }

    // An online song list's page, made as the library opens one: the registry's current list,
    // whose two songs come from the service.
    HDRazOdezoListViewController* showOnlineList()
    {
        auto registry = HDNetListData::shareNetListData();
        // The code and list id are registered before the page is made, and the page then gets the
        // same code, "online", so that both speak of one list.
        registry->setUinqueCode(QStringLiteral("online"), 4, nullptr);
        registry->setTID(501, QString(), 1);
        auto page = HDNetListMainControllerBase::make<HDRazOdezoListViewController>(QStringLiteral("华语"));
        page->setUniqueCode(QStringLiteral("online"));
        root()->addSubview(page->view());
        // Keeps the controller alive after the local pointer is gone, which makes the raw pointer
        // returned below usable until pages is cleared. It also marks the view as a page for
        // overlaysOf.
        pages << page;
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(processEventsUntil([&] {
            advance(50); // the rows go in shortly after the data
            return page->tableView()->cellInfos().size() == 2;
        }));
        return page.get();
    }

    FakeService service;
    SessionBus bus;
    // Null until a push opens its page. The root's view is not owned here, so the pointer is stale
    // once the root's subviews are deleted.
    ui::View* newPage = nullptr;
};

} // namespace

// Each screen's sheet (and the delete confirmation of the screens that have one) leaves the
// window when a push message opens its page: nothing stays over the new page.
TEST_F(PushClosesOverlays, APushMessageLeavesNothingOverThePageItOpens)
{
    // A local, so it is destroyed at the end of the body, before TearDown resets the push handler
    // it feeds.
    PushReceiver receiver([](const QVariantMap& p) { PushEntry::didReceiveRemoteNotification(p); });
    ASSERT_TRUE(receiver.start([&](const QString& name) { return bus.connect(name); }));
    RecentPlayList::recentPlayList()->addRecentPlayItem(song(QStringLiteral("Played")), 1);
    MyFavorPlayList::myFavorPlayList()->addFavorItem(song(QStringLiteral("Loved")));
    // The returned song is dropped: only the file it leaves in the song folder is wanted here.
    song(QStringLiteral("Kept"));
    // Gives the downloads page a row. SetUp told the manager to wait, so the task is still queued
    // when its cases run.
    auto queued = std::make_shared<SongInfo>();
    queued->setFileName(QStringLiteral("Queued"));
    queued->setStrFileHash(QStringLiteral("hash-Queued"));
    queued->setSongURL(QStringLiteral("http://127.0.0.1:9/Queued.mp3"));
    queued->setDownloadFileType(SongInfo::KindMp3);
    DownloadMgr::downloadMgr()->addBatchDownTask({queued});

    // The actions are stored, not run, so that overlaysOf can take its snapshot before each one.
    const struct {
        const char* overlay;
        std::function<void()> open;
    } cases[] = {
        {"local music: sheet", [&] { chooseAllAnd(show<HDLocalMusicListViewController>(QStringLiteral("本地")), LocalSongListPage::AddToList); }},
        {"local music: confirmation", [&] { chooseAllAnd(show<HDLocalMusicListViewController>(QStringLiteral("本地")), LocalSongListPage::Delete); }},
        {"recently played: sheet", [&] { chooseAllAnd(show<HDRecentlyPlayedViewController>(QStringLiteral("最近")), LocalSongListPage::AddToList); }},
        {"favourites: sheet", [&] { chooseAllAnd(show<HDmyLoveMusicListViewController>(QStringLiteral("收藏")), LocalSongListPage::AddToList); }},
        {"downloads: sheet", [&] { chooseAllAnd(show<HDDownMgrViewController>(QStringLiteral("下载")), HDDownMgrViewController::AddToList); }},
        {"downloads: confirmation", [&] { chooseAllAnd(show<HDDownMgrViewController>(QStringLiteral("下载")), HDDownMgrViewController::Delete); }},
        {"search: sheet", [&] {
             // Same order as chooseAllAnd: the normal bar first, then two presses on the edit bar.
             // The middle press passes the bar's real button, where the others pass null.
             HDSearchMusicViewController* page = showSearchResult();
             page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, 5);
             page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), page->editBar()->getButtonWithType(0), 0);
             page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, 2);
         }},
        {"online list: chosen rows' dialog", [&] {
             HDRazOdezoListViewController* page = showOnlineList();
             page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, 5);
             page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), page->editBar()->getButtonWithType(0), 0);
             page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, 2);
         }},
        {"online list: whole-list dialog", [&] { showOnlineList()->clickAddCollectionBtn(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay);
        const QList<QPointer<ui::View>> overlays = overlaysOf(c.open);
        // Without an overlay the later check would have nothing to prove, so the test stops here.
        ASSERT_EQ(overlays.size(), 1) << "the screen opened its overlay";
        // Still points at the view deleted at the end of the previous round; uncleared, it would
        // pass for a page this push had opened.
        newPage = nullptr;
        ASSERT_TRUE(sendPush());
        advance(400); // a confirmation leaves with its animation
        ASSERT_TRUE(newPage) << "the push opened its page";
        // The last subview is drawn topmost.
        EXPECT_EQ(root()->subviews().last(), newPage);
        // An overlay may leave in two ways: deleted, which makes the QPointer null, or only
        // detached, which leaves it without a superview.
        EXPECT_TRUE(!overlays.first() || !overlays.first()->superview()) << "left over the new page";
        // Removes this round's page, overlay and pushed view before the controllers go. Objects
        // given to deleteLater are flushed explicitly, so none of them lingers into the next case.
        qDeleteAll(root()->subviews());
        pages.clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
