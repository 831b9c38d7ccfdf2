#include "HomeFixture.h"

#include "catalogue/SingerAlbumResponse.h"
#include "catalogue/TestPicture.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "screens/home/BannerCarousel.h"
#include "screens/home/HDBannerView.h"
#include "screens/home/HDRazOdezoImageViewController.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/home/SonglistView.h"
#include "screens/radio/RadioStationListViewController.h"
#include "screens/radio/RadioStationViewControllerHD.h"
#include "screens/singer/HDAlbumViewController.h"
#include "support/FakeService.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

// The failure roads of the online song list page and of a home grid, against a scripted
// service: the request fails, the list is empty, the device is offline.
class OnlineListFailure : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        ServiceHost::setOverride(service.baseUrl());
    }

    std::shared_ptr<HDRazOdezoListViewController> openList(const QString& code = QStringLiteral("failing"),
                                                           qint32 listId = 501)
    {
        auto registry = HDNetListData::shareNetListData();
        registry->setUinqueCode(code, 4, nullptr);
        registry->setTID(listId, QString(), 1);
        auto detail = HDNetListMainControllerBase::make<HDRazOdezoListViewController>(QStringLiteral("List"));
        detail->setUniqueCode(code);
        page = detail;
        root()->addSubview(detail->view());
        return detail;
    }
    int listRequests() const { return service.requestCount(kListPath); }
    // The album tab of singer 1001, its list current in the registry.
    std::shared_ptr<HDAlbumViewController> openAlbums()
    {
        auto registry = HDNetListData::shareNetListData();
        registry->setUinqueCode(QStringLiteral("1001albums"), 14, nullptr);
        registry->setTID(1001, QString(), 0);
        auto albums = HDNetListMainControllerBase::make<HDAlbumViewController>(QStringLiteral("Singer"), 1001);
        page = albums;
        root()->addSubview(albums->view());
        return albums;
    }

    // An address on which nothing listens any more.
    static QString closedServiceUrl()
    {
        int port;
        {
            FakeService gone;
            port = gone.port();
        }
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
    // Opens the radio tab and waits until it has heard of both its station lists.
    RadioStationListViewController* openRadioUntilBothListsEnd()
    {
        auto radio = std::make_shared<RadioStationViewControllerHD>();
        page = radio;
        root()->addSubview(radio->view());
        RadioStationListViewController* grid = radio->contentController();
        EXPECT_TRUE(processEventsUntil([&] { return !grid->normalRadioOnLoad() && !grid->recommendRadioOnLoad(); }));
        return grid;
    }

    static inline const QString kListPath = QStringLiteral("/new/app/i/quku.php");
    // A song list of one song.
    static constexpr const char* kOneSong = R"({"status":1,"error":"","recordcount":1,"data":[{"filename":)"
                                            R"("A - B","hash":"0123456789abcdef0123456789abcdef","size":1,)"
                                            R"("bitrate":128,"extname":"mp3","timelength":10}]})";
    FakeService service;
};

TEST_F(OnlineListFailure, ErrorEmptyAndOfflineRoads)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool offline;
        bool errorShown;
        bool originAsked;
    };
    const Case cases[] = {
        {"service-error", 500, "", false, true, true},
        {"not JSON", 200, R"({"status":1,"data":[{"filename":)", false, true, true},
        {"refused in the body", 200, R"({"status":0,"error":"busy"})", false, true, true},
        {"empty-list", 200, R"({"status":1,"error":"","recordcount":0,"data":[]})", false, false, false},
        {"offline", 200, R"({"status":1,"error":"","recordcount":0,"data":[]})", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        service.route("GET", kListPath, FakeService::Reply::json(c.body, c.status));
        if (c.offline)
            setOnline(false);
        auto detail = openList();
        advance(300);
        EXPECT_EQ(detail->tableView()->cellInfos().size(), 0);
        NetErroViewBase* error = detail->errorView();
        const bool shown = error && !error->isHidden() && error->superview() == detail->tableView();
        EXPECT_EQ(shown, c.errorShown);
        EXPECT_EQ(c.offline, listRequests() == 0) << "offline asks nobody";
        const int asked = listRequests();
        advance(2000);
        EXPECT_EQ(listRequests(), asked) << "no further attempt by itself";
        if (c.errorShown) {
            savePng(QStringLiteral("online-list-") + QString::fromLatin1(c.name));
            setOnline(true);
            service.route("GET", kListPath, FakeService::Reply::json(kOneSong));
            detail->didViewClick(ui::Touch{});
            EXPECT_TRUE(detail->loadingTip()) << "the retry shows the loading tip";
            advance(300);
            EXPECT_GT(listRequests(), asked);
            EXPECT_EQ(detail->tableView()->cellInfos().size(), 1) << "the retry fills the rows";
        }
        setOnline(true);
        page.reset();
        HDNetListData::reset();
    }
}

// A screen whose list failed asks for its own list again from its error view, also when another
// screen has registered its own list since: two list pages that failed while offline, the first
// retried.
TEST_F(OnlineListFailure, ARetryAsksForTheScreensOwnListWhateverWasRegisteredSince)
{
    setOnline(false);
    const auto first = openList(QStringLiteral("first"), 501);
    const auto second = openList(QStringLiteral("second"), 502);
    advance(300);
    for (const auto& list : {first, second})
        ASSERT_TRUE(list->errorView() && !list->errorView()->isHidden());

    setOnline(true);
    service.route("GET", kListPath, FakeService::Reply::json(kOneSong));
    first->didViewClick(ui::Touch{});
    advance(300);
    const auto asked = service.requestsTo(kListPath);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query.value(QStringLiteral("cid")), QStringLiteral("501")) << "the first page's own list";
    EXPECT_EQ(first->tableView()->cellInfos().size(), 1);
    EXPECT_EQ(second->tableView()->cellInfos().size(), 0) << "the other page waits for its own retry";
    page.reset();
    HDNetListData::reset();
}

// The header panel asks for its list's album by the network manager's last poll, the word the
// request's own gate goes by, not by a reachability probe of its own: a link back before the
// poll has seen it asks, and a link the poll has seen go asks nobody and keeps what is shown.
TEST_F(OnlineListFailure, HeaderPanelAsksForItsAlbumByTheNetworkManagersWord)
{
    service.route("GET", kListPath,
                  FakeService::Reply::json(R"({"status":1,"error":"","cname":"Nine","singer":"S","publishtime":"",)"
                                           R"("imgurl":"","description":"Words"})"));
    struct Case {
        const char* name;
        bool managerConnected;
        bool reachable;
        bool asked;
    };
    const Case cases[] = {
        {"polled connected, probe not yet", true, false, true},
        {"polled gone, probe still there", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        environment->connected = c.managerConnected;
        if (c.reachable)
            reachability->setWifi();
        else
            reachability->setOffline();
        HDRazOdezoImageViewController panel;
        panel.view()->setFrame(0, 0, 700, 165);
        panel.setTitle(QStringLiteral("List"), QStringLiteral("Text"), QString());
        panel.downloadAlbumInfoWithID(9, 1);
        advance(300);
        const auto requests = service.requestsTo(kListPath);
        EXPECT_EQ(requests.size(), c.asked ? 1 : 0);
        if (!requests.isEmpty()) {
            EXPECT_EQ(requests[0].query.value(QStringLiteral("cmd")), QStringLiteral("108"));
            EXPECT_EQ(requests[0].query.value(QStringLiteral("cid")), QStringLiteral("9"));
        }
        EXPECT_EQ(panel.titleLabel()->text(), c.asked ? QStringLiteral("Nine") : QStringLiteral("List"));
        EXPECT_EQ(panel.explainLabel()->text(), c.asked ? QStringLiteral("Words") : QStringLiteral("Text"));
    }
    setOnline(true);
}

TEST(HeaderPanel, TurnsWithThePortraitOrientationOnly)
{
    const HDRazOdezoImageViewController panel;
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(panel.shouldAutorotateToInterfaceOrientation(orientation), orientation == 1) << orientation;
}

TEST_F(OnlineListFailure, HomeGridShowsItsStripOfflineAndRetriesOnATap)
{
    setOnline(false);
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(SonglistView::kUniqueCode, 0, nullptr);
    auto lists = HDNetListMainControllerBase::make<SonglistView>();
    page = lists;
    root()->addSubview(lists->view());
    advance(300);
    ASSERT_TRUE(lists->sectionErrorView());
    EXPECT_FALSE(lists->sectionErrorView()->isHidden());
    EXPECT_EQ(service.requestCount(kListPath), 0);
    savePng(QStringLiteral("home-grid-offline"));

    setOnline(true);
    service.route("GET", kListPath,
                  FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"data":[{"cid":9,"ctype":1,)"
                                           R"("cname":"Nine","imgurl":""}]})"));
    lists->doNewSongsRequestFail();
    advance(300);
    EXPECT_TRUE(lists->sectionErrorView()->isHidden());
    EXPECT_EQ(lists->buttonItems()[0]->titleLabel()->text(), QStringLiteral("Nine"));
}

// Whatever is wrong with the answer, once the origin too failed the grid says so and a tap asks
// again; an answer that arrives but cannot be read must not leave blank tiles with no way out.
TEST_F(OnlineListFailure, HomeGridShowsItsStripWhenBothAnswersAreUnusable)
{
    struct Case {
        const char* name;
        FakeService::Reply reply;
    };
    FakeService::Reply cut = FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"data":[]})");
    cut.dropAfter = 10;
    const Case cases[] = {
        {"server error", FakeService::Reply::json("", 500)},
        {"cut body", cut},
        {"not JSON", FakeService::Reply::json(R"({"status":1,"data":[{"cid":)")},
        {"refused in the body", FakeService::Reply::json(R"({"status":0,"error":"busy"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        service.route("GET", kListPath, c.reply);
        HDNetListData::shareNetListData()->setUinqueCode(SonglistView::kUniqueCode, 0, nullptr);
        auto lists = HDNetListMainControllerBase::make<SonglistView>();
        page = lists;
        root()->addSubview(lists->view());
        advance(500);
        EXPECT_GE(service.requestCount(kListPath), 2) << "the list's address, then its origin";
        EXPECT_TRUE(lists->sectionErrorView() && !lists->sectionErrorView()->isHidden());

        service.route("GET", kListPath,
                      FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"data":[{"cid":9,)"
                                               R"("ctype":1,"cname":"Nine","imgurl":""}]})"));
        lists->doNewSongsRequestFail();
        advance(300);
        EXPECT_TRUE(!lists->sectionErrorView() || lists->sectionErrorView()->isHidden());
        EXPECT_EQ(lists->buttonItems()[0]->titleLabel()->text(), QStringLiteral("Nine"));
        page.reset();
        HDNetListData::reset();
    }
}

TEST_F(OnlineListFailure, AnErrorViewDeletedWithItsScreenViewIsNotTouchedAgain)
{
    service.route("GET", kListPath, FakeService::Reply::json("", 500));
    auto detail = openList();
    advance(300);
    ASSERT_TRUE(detail->errorView());
    // The view's owner may delete it (and the error view inside) before the screen goes.
    delete detail->view();
    EXPECT_FALSE(detail->errorView());
    page.reset();
    detail.reset();
}

// The radio tab when its station lists cannot be had: refused before they go, refused at the door,
// or answered with errors. The failures come on the jobs' threads and the page changes its views
// on the main thread (the view layer ends the test otherwise). Whichever way both lists fail, the
// page leaves its loading state and offers the reload tip, the recommended list's network failure
// included.
TEST_F(OnlineListFailure, RadioTabLeavesItsLoadingStateOnTheMainThreadWhenItsListsFail)
{
    const QString closedUrl = closedServiceUrl();
    struct Case {
        const char* name;
        bool online;
        bool serviceGone;
        int listStatus;
        bool recommendedUnreadable;
    };
    const Case cases[] = {
        {"not connected", false, false, 200, false},
        {"the service accepts no connection", true, true, 200, false},
        {"server error, unreadable recommendations", true, false, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        ServiceHost::setOverride(c.serviceGone ? closedUrl : service.baseUrl());
        service.route("GET", QStringLiteral("/fm/app/i/"), FakeService::Reply::json("{}", c.listStatus));
        service.route("GET", QStringLiteral("/fm/app/i/index.php"),
                      c.recommendedUnreadable ? FakeService::Reply::text("not a list")
                                              : FakeService::Reply::json("", 404));
        RadioStationListViewController* grid = openRadioUntilBothListsEnd();
        EXPECT_EQ(grid->tipView()->tipContent(), QStringLiteral("重新加载"));
        EXPECT_TRUE(grid->tipView()->superview()) << "the tip covers the empty grid";
        page.reset();
        RadioData::reset();
        MXConfigure::reset();
        setOnline(true);
    }
}

// The radio tab opened while the service is away asks again from its reload tip once the service
// answers: both lists come, the stations and the recommended row show.
TEST_F(OnlineListFailure, RadioTabReloadsBothListsFromItsTipOnceTheServiceIsBack)
{
    ServiceHost::setOverride(closedServiceUrl());
    RadioStationListViewController* grid = openRadioUntilBothListsEnd();
    ASSERT_EQ(grid->tipView()->tipContent(), QStringLiteral("重新加载"));

    serveDemo();
    tap(grid->tipView());
    ASSERT_TRUE(processEventsUntil([&] { return !grid->normalCells().isEmpty() && !grid->recommendCells().isEmpty(); }));
    EXPECT_FALSE(grid->tipView()->superview()) << "no list is empty any more";
    page.reset();
    RadioData::reset();
}

// The banner and the list header keep their pictures on disk and never fetch a stored one again,
// so what they store must be a picture: an error page or a broken body kept once would stand in
// for the picture on every later start, however well the service answers by then.
TEST_F(OnlineListFailure, PictureCachesKeepNothingButPictures)
{
    const QByteArray picture = pngBytes(6, Qt::darkCyan);
    QByteArray banners = R"({"status":1,"error":"","recordcount":10,"data":[)";
    for (int i = 0; i < 10; ++i)
        banners += (i ? "," : "")
            + QStringLiteral(R"({"action":0,"bannerurl":"%1"})")
                  .arg(service.url(QStringLiteral("/pic/%1.png").arg(i)))
                  .toUtf8();
    banners += "]}";
    service.route("GET", QStringLiteral("/new/app/i/tool.php"), FakeService::Reply::json(banners));
    const QString header = service.url(QStringLiteral("/pic/header.png"));

    const auto servePictures = [&](const FakeService::Reply& reply) {
        for (int i = 0; i < 10; ++i)
            service.route("GET", QStringLiteral("/pic/%1.png").arg(i), reply);
        service.route("GET", QStringLiteral("/pic/header.png"), reply);
    };
    const auto bannerShowsPicture = [&] {
        auto banner = std::make_shared<HDBannerView>(QStringLiteral("Banner"));
        root()->addSubview(banner->view());
        advance(300);
        const bool shown = banner->carousel()->items()[0]->image().size() == QSize(6, 6);
        banner->view()->removeFromSuperview();
        return shown;
    };
    const auto headerShowsPicture = [&] {
        HDRazOdezoImageViewController panel;
        panel.view()->setFrame(0, 0, 700, 165);
        panel.setTitle(QStringLiteral("List"), QString(), header);
        advance(300);
        return panel.headImageView()->image().size() == QSize(6, 6);
    };

    servePictures(FakeService::Reply::text("<html>busy</html>"));
    EXPECT_FALSE(bannerShowsPicture());
    EXPECT_FALSE(headerShowsPicture());
    // A picture that names more pixels than a picture may have is refused before it is decoded.
    servePictures(FakeService::Reply{200, oversizedPngBytes(), "image/png", {}});
    EXPECT_FALSE(bannerShowsPicture());
    EXPECT_FALSE(headerShowsPicture());
    servePictures(FakeService::Reply{200, picture, "image/png", {}});
    EXPECT_TRUE(bannerShowsPicture()) << "the banner fetches what it could not keep before";
    EXPECT_TRUE(headerShowsPicture()) << "the header fetches what it could not keep before";
}

// A singer's album tab whose list and origin list are both unusable offers the retry, as it does
// when the origin cannot be reached, instead of an empty grid under an album count.
TEST_F(OnlineListFailure, SingerAlbumsShowTheFailureWhenBothAnswersAreUnusable)
{
    const QString path = QStringLiteral("/new/app/i/singer.php");
    service.route("GET", path, FakeService::Reply::json(R"({"status":1,"data":[{"albumid":)"));
    auto albums = openAlbums();
    advance(500);
    EXPECT_GE(service.requestCount(path), 2) << "the list's address, then its origin";
    ASSERT_TRUE(albums->errorView());
    EXPECT_FALSE(albums->errorView()->isHidden());
    EXPECT_EQ(albums->errorView()->superview(), albums->view());

    service.route("GET", path,
                  FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"data":[{"albumid":7,)"
                                           R"("albumname":"Seven","singername":"Singer","imgurl":""}]})"));
    albums->didViewClick(ui::Touch{});
    advance(300);
    ASSERT_TRUE(albums->albums());
    EXPECT_EQ(albums->albums()->albums.size(), 1);
}

// The error strips of the banner and of a home grid, offline: the banner's spans the whole width
// below its top with a label 25 narrower than the view, the grid's lies over its strip of tiles
// with a label as wide as the strip.
TEST_F(OnlineListFailure, TheBannerAndGridErrorStripsLieWhereTheirScreensPutThem)
{
    setOnline(false);
    auto banner = std::make_shared<HDBannerView>(QStringLiteral("Banner"));
    banner->view()->setFrame(0, 0, 693, 244);
    root()->addSubview(banner->view());
    HDNetListData::shareNetListData()->setUinqueCode(SonglistView::kUniqueCode, 0, nullptr);
    auto lists = HDNetListMainControllerBase::make<SonglistView>();
    page = lists;
    root()->addSubview(lists->view());
    advance(300);
    const qreal w = lists->view()->width();
    const struct {
        const char* what;
        ui::View* strip;
        QRectF frame;
        qreal labelWidth;
    } cases[] = {
        {"banner", banner->errorView(), QRectF(0, 60, 693, 150), 693 - 25},
        {"song lists", lists->sectionErrorView(), QRectF(25, 60, w - 25, 150), w - 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.strip && !c.strip->isHidden());
        EXPECT_EQ(c.strip->frame(), c.frame);
        auto* label = c.strip->subviews().isEmpty() ? nullptr : qobject_cast<ui::Label*>(c.strip->subviews().first());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("当前网络不佳，请点击屏幕重试"));
        EXPECT_EQ(label->frame(), QRectF(0, 0, c.labelWidth, 150));
    }
    banner->view()->removeFromSuperview();
}

// A singer's album tab whose list cannot be used asks its origin while the network poller last
// found the network up, and shows the failure at once while it found it down, whatever the
// device's route says at that moment.
TEST_F(OnlineListFailure, SingerAlbumsAskTheOriginByThePollersAnswer)
{
    const QString path = QStringLiteral("/new/app/i/singer.php");
    service.route("GET", path, FakeService::Reply::json(R"({"status":1,"data":[{"albumid":)"));
    const struct {
        const char* name;
        bool pollerUp;
        bool routeUp;
        int requests;
    } cases[] = {
        {"the poller found the network up, the route is gone since", true, false, 2},
        {"the poller found the network down, the route is back since", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        HDNetListData::reset();
        environment->connected = c.pollerUp;
        if (c.routeUp)
            reachability->setWifi();
        else
            reachability->setOffline();
        auto albums = openAlbums();
        advance(500);
        EXPECT_EQ(service.requestCount(path), c.requests) << "the list's address, then its origin";
        ASSERT_TRUE(albums->errorView());
        EXPECT_FALSE(albums->errorView()->isHidden());
        albums->view()->removeFromSuperview();
        page.reset();
    }
    setOnline(true);
}
