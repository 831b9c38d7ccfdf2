#include "HomeFixture.h"

#include "catalogue/BannerImagesRespond.h"
#include "catalogue/TestPicture.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "platform/ManualUrlOpener.h"
#include "screens/home/BannerCarousel.h"
#include "screens/home/HDBannerView.h"
#include "screens/home/HDHotSingerView.h"
#include "screens/home/HDRadioView.h"
#include "screens/home/HDRazOdezoImageViewController.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeTiles.h"
#include "screens/home/RangeView.h"
#include "screens/home/SonglistView.h"
#include "support/FakeService.h"
#include "ui/CoveredViews.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <limits>
#include <map>
#include <mutex>

using LibraryHome = HomeScreenTest;

namespace {

bool showsPlaceholder(const HDVivIrItemView* tile)
{
    return tile->itemBtn()->backgroundImageForState(ui::Control::Normal).cacheKey()
        == HomeArtwork::image(QStringLiteral("normal_normal.png")).cacheKey();
}

// A slow link at the service: each request for a picture waits there until the test lets go of
// the pictures then waiting, and the order in which they came is kept, each with its round (how
// many times pictures had been let go before it came).
class HeldPictures {
public:
    struct Arrival {
        QString path;
        int round;
    };

    // On the service's threads.
    void arrive(const std::string& path)
    {
        std::unique_lock lock(m_mutex);
        const int round = m_round;
        m_arrived.push_back({QString::fromStdString(path), round});
        m_changed.wait(lock, [&] { return m_round > round || m_open; });
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        ++m_round;
        m_changed.notify_all();
    }
    // Lets every picture through from now on.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<Arrival> arrived() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }
    // The pictures that came since the last letGo(); those whose path holds part, when given.
    int cameThisRound(const QString& part = {}) const
    {
        std::lock_guard lock(m_mutex);
        return int(std::count_if(m_arrived.begin(), m_arrived.end(),
                                 [&](const Arrival& a) { return a.round == m_round && a.path.contains(part); }));
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Arrival> m_arrived;
    int m_round = 0;
    bool m_open = false;
};

} // namespace

// The stand-ins are drawn for the screen: a glyph at its scale, a flat fill at its point size
// (it looks the same at any size), so a view shows either one to one on a plain screen.
TEST(HomeStandIns, AreDrawnAtTheSizeTheScreenShowsThem)
{
    const qreal ratio = qGuiApp->devicePixelRatio();
    const struct {
        const char* name;
        QSize pixels;
    } cases[] = {
        {"banner_bg_lanc.png", {949, 244}},
        {"banner_shadow.png", {510, 229}},
        {"normal_normal.png", (QSizeF(150, 150) * ratio).toSize()},
        {"addCollection_normal.png", (QSizeF(120, 40) * ratio).toSize()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeArtwork::image(QString::fromLatin1(c.name)).size(), c.pixels) << c.name;

    // A word keeps its size in points at any scale: "收藏歌单" takes about half the button's width
    // and a third of its height, as on the tablet.
    const QImage button = HomeArtwork::image(QStringLiteral("addCollection_normal.png"));
    QRect ink;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qRed(button.pixel(x, y)) > 0xc0 && qGreen(button.pixel(x, y)) > 0xc0)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.width(), button.width() * 0.65) << ink.width() << " of " << button.width();
    EXPECT_LT(ink.height(), button.height() * 0.5) << ink.height() << " of " << button.height();
}

// A tile beneath a full-screen page presented over the root screen (the now-playing screen) is not
// on screen; it is again once the page has gone.
TEST_F(LibraryHome, ATileUnderAPagePresentedOverTheRootScreenIsNotOnScreen)
{
    auto* rootScreen = new ui::View(root()->bounds());
    root()->addSubview(rootScreen);
    auto* tile = new ui::View(QRectF(100, 100, 150, 150));
    rootScreen->addSubview(tile);
    ASSERT_TRUE(HomeTiles::isOnScreen(tile));
    auto* presented = new ui::View(QRectF());
    presented->setBackgroundColor(Qt::black);
    ui::CoveredViews covered;
    covered.presentOver(presented, rootScreen);
    EXPECT_FALSE(HomeTiles::isOnScreen(tile));
    presented->removeFromSuperview();
    covered.lift();
    EXPECT_TRUE(HomeTiles::isOnScreen(tile));
    delete presented;
    delete rootScreen;
}

// The home as a user first sees it, then a song list opened from its tile and a song played.
TEST_F(LibraryHome, FillsItsGridsOpensAListAndPlaysFromIt)
{
    serveDemo();
    auto vivir = std::make_shared<HDVivIrViewController>();
    page = vivir;
    root()->addSubview(vivir->view());
    EXPECT_EQ(vivir->loadingTip()->tipContent(), QStringLiteral("加载中..."));
    const QPointer<HDTipsView> tip = vivir->loadingTip();
    EXPECT_FALSE(vivir->scrollView()) << "the page builds its contents 0.1 s after it loads";
    advance(100);
    ASSERT_TRUE(vivir->scrollView());
    EXPECT_FALSE(tip) << "the loading tip goes once the page is built";
    EXPECT_EQ(vivir->scrollView()->contentSize().height(), 1184);
    advance(500);

    SonglistView* lists = vivir->songlist();
    ASSERT_EQ(lists->buttonItems().size(), 20);
    EXPECT_EQ(lists->buttonItems()[0]->titleLabel()->text(), QStringLiteral("Afternoon"));
    EXPECT_FALSE(showsPlaceholder(lists->buttonItems()[0])) << "the icon was fetched into the tile";
    EXPECT_TRUE(lists->buttonItems()[19]->titleLabel()->text().isEmpty()) << "tiles past the list stay empty";
    EXPECT_EQ(vivir->rangeView()->buttonItems().size(), 17);
    EXPECT_FALSE(vivir->rangeView()->buttonItems()[0]->titleLabel()->text().isEmpty());
    EXPECT_FALSE(vivir->singerView()->buttonItems()[0]->titleLabel()->text().isEmpty());
    EXPECT_EQ(vivir->radioView()->buttonItems()[0]->titleLabel()->text(), QStringLiteral("Calm FM"));
    const QImage stationIcon =
        vivir->radioView()->buttonItems()[0]->itemBtn()->backgroundImageForState(ui::Control::Normal);
    EXPECT_FALSE(stationIcon.isNull()) << "the station's icon was fetched into its tile";
    ASSERT_TRUE(vivir->bannerView()->banners());
    EXPECT_EQ(vivir->bannerView()->banners()->bannerInfos.size(), 10);
    EXPECT_FALSE(vivir->bannerView()->carousel()->items()[0]->image().isNull());
    savePng(QStringLiteral("library-home"));

    // The banner turns by itself: 5 s, then 4 s later.
    const int front = vivir->bannerView()->carousel()->currentItemIndex();
    advance(9000);
    EXPECT_EQ(vivir->bannerView()->carousel()->currentItemIndex(), (front + 1) % 10);
    // Each item lies over its shadow, which reaches 5 past its sides, 4 above it and 25 below (at
    // the front item's size); the shadow of the front item shows under it.
    BannerCarousel* carousel = vivir->bannerView()->carousel();
    ASSERT_EQ(carousel->shadows().size(), 10);
    for (int i = 0; i < 10; ++i) {
        const QRectF item = carousel->items()[i]->frame();
        const qreal s = item.width() / 500;
        EXPECT_EQ(carousel->shadows()[i]->frame(), item.adjusted(-5 * s, -4 * s, 5 * s, 25 * s)) << i;
        EXPECT_EQ(carousel->shadows()[i]->isHidden(), carousel->items()[i]->isHidden()) << i;
    }
    const QRectF shownFront = carousel->items()[carousel->currentItemIndex()]->frame();
    const QImage drawn = ui::Renderer::render(carousel);
    EXPECT_GT(qAlpha(drawn.pixel(QPoint(int(shownFront.center().x()), int(shownFront.bottom()) + 5))), 0)
        << "nothing drawn under the front item";

    tap(lists->buttonItems()[2]->itemBtn());
    ASSERT_EQ(pushed.size(), 1u);
    auto detail = lastPushed<HDRazOdezoListViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->contentUniqueCode(), QStringLiteral("SongList__Uni_0002"));
    tap(lists->buttonItems()[3]->itemBtn());
    EXPECT_EQ(pushed.size(), 1u) << "the gate holds further taps until the home is on top again";

    advance(300);
    EXPECT_FALSE(detail->loadingTip());
    const int rows = int(detail->tableView()->cellInfos().size());
    EXPECT_GT(rows, 0);
    EXPECT_EQ(detail->headerPanel()->titleLabel()->text(), QStringLiteral("Morning Walk"));
    EXPECT_FALSE(detail->collectBtn()->isHidden()) << "a song list offers the whole-list button";
    savePng(QStringLiteral("online-song-list"));

    detail->didClickRow(1, detail->tableView()->cellInfos()[1]);
    ASSERT_TRUE(settleWork());
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    EXPECT_EQ(queue->songs().size(), rows);
    EXPECT_EQ(queue->curPlayIndex(), 1);
    EXPECT_EQ(g_playListType, PlayListOnline);

    vivir->topViewWillAppear();
    tap(vivir->rangeView()->buttonItems()[0]->itemBtn());
    ASSERT_EQ(pushed.size(), 2u);
    auto ranking = lastPushed<HDRazOdezoListViewController>();
    advance(300);
    EXPECT_TRUE(ranking->collectBtn()->isHidden()) << "a ranking never offers the whole-list button";
    EXPECT_GT(ranking->tableView()->cellInfos().size(), 0);
}

// The home's gate lets one tap open one page, and opens again when the home is back on top. A
// tap that pushes no page (a tile past the list, a banner whose address goes to the browser)
// leaves the home on top with nothing to reopen the gate: it must not close it.
TEST_F(LibraryHome, TapsThatOpenNoPageLeaveTheTilesAndBannerWorking)
{
    auto browser = std::make_shared<platform::ManualUrlOpener>();
    platform::UrlOpener::setInstance(browser);
    const auto restore = qScopeGuard([] { platform::UrlOpener::setInstance(nullptr); });
    serveDemo();
    auto vivir = std::make_shared<HDVivIrViewController>();
    page = vivir;
    root()->addSubview(vivir->view());
    advance(100);
    advance(500);

    SonglistView* lists = vivir->songlist();
    HDVivIrItemView* empty = lists->buttonItems()[19];
    ASSERT_TRUE(empty->titleLabel()->text().isEmpty());
    lists->strip()->scrollRectToVisible(empty->frame(), false);
    tap(empty->itemBtn());
    EXPECT_TRUE(pushed.empty());

    BannerCarousel* carousel = vivir->bannerView()->carousel();
    ASSERT_EQ(vivir->bannerView()->banners()->bannerInfos.at(1)->action, 2);
    carousel->scrollToItemAtIndex(1, false);
    tap(carousel->items()[1]);
    EXPECT_EQ(browser->opened().size(), 1);
    EXPECT_TRUE(pushed.empty());

    lists->strip()->scrollRectToVisible(lists->buttonItems()[0]->frame(), false);
    tap(lists->buttonItems()[0]->itemBtn());
    ASSERT_EQ(pushed.size(), 1u) << "the tiles still open their lists";
    pushed.back()->view()->removeFromSuperview(); // as the page stack closes it, home on top
    carousel->scrollToItemAtIndex(2, false);
    tap(carousel->items()[2]);
    EXPECT_EQ(pushed.size(), 1u) << "with a page on top the gate is closed";
    vivir->topViewWillAppear();
    tap(carousel->items()[2]);
    EXPECT_EQ(pushed.size(), 2u) << "the banner opens its list once the home is on top again";
}

// The header bars: nothing chosen gives the add worker's tip for a second; play all plays from the
// first row; select all.
TEST_F(LibraryHome, HeaderBarsActOnTheChosenRows)
{
    serveDemo();
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(QStringLiteral("bars"), 4, nullptr);
    registry->setTID(503, QString(), 2);
    auto detail = HDNetListMainControllerBase::make<HDRazOdezoListViewController>(QStringLiteral("Rainy"));
    detail->setUniqueCode(QStringLiteral("bars"));
    page = detail;
    root()->addSubview(detail->view());
    advance(300);
    ASSERT_GT(detail->tableView()->cellInfos().size(), 1);

    QList<QList<SongInfoPtr>> downloads;
    HDRazOdezoListViewController::setDownloadHook([&](const QList<SongInfoPtr>& songs) { downloads.append(songs); });
    detail->PageHeadViewTypeButtonTouhcUpInside(detail->normalBar(), nullptr, 5);
    advance(300);
    EXPECT_EQ(detail->barHolder()->CurrentIndex(), 1);
    for (int type : {1, 2, 10}) {
        detail->PageHeadViewTypeButtonTouhcUpInside(detail->editBar(), nullptr, type);
        EXPECT_EQ(workerTipForASecond(*clock, QStringLiteral("你还没选择歌曲")), "") << type;
    }
    ui::Button* all = detail->editBar()->getButtonWithType(0);
    detail->PageHeadViewTypeButtonTouhcUpInside(detail->editBar(), all, 0);
    EXPECT_TRUE(all->isSelected());
    EXPECT_EQ(detail->tableView()->selectCellInfos().size(), detail->tableView()->cellInfos().size());
    detail->PageHeadViewTypeButtonTouhcUpInside(detail->editBar(), nullptr, 10);
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].size(), detail->tableView()->cellInfos().size()) << "the rows chosen at the tap";
    EXPECT_TRUE(detail->tableView()->selectCellInfos().isEmpty()) << "back on the normal bar";
    HDRazOdezoListViewController::setDownloadHook(nullptr);

    detail->PageHeadViewTypeButtonTouhcUpInside(detail->normalBar(), nullptr, 9);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue()->curPlayIndex(), 0);
}

// A list left before its picture came still keeps the picture, for the grids and the next panel
// of the address.
TEST_F(LibraryHome, HeaderPanelKeepsAPictureThatArrivesAfterIt)
{
    serveDemo();
    const QString address = ServiceHost::baseUrl() + QStringLiteral("/demo-img/list778.bmp");
    auto panel = std::make_unique<HDRazOdezoImageViewController>();
    panel->setTitle(QStringLiteral("List"), QString(), address);
    panel.reset();
    ASSERT_TRUE(settleWork());
    EXPECT_TRUE(processEventsUntil([&] { return fileengine::isMxImageFileExist(QString(address).remove(u'/')); }))
        << "the picture of a panel gone was not kept";
}

// The header panel keeps pictures by address and announces them to the grids.
TEST_F(LibraryHome, HeaderPanelTakesAStoredPictureAndAnnouncesIt)
{
    serveDemo();
    const QString address = ServiceHost::baseUrl() + QStringLiteral("/demo-img/list777.bmp");
    QImage shown;
    platform::NotificationCenter::defaultCenter()->addObserver(
        HDRazOdezoImageViewController::kUpdateHeadImage, this,
        [&](const QString&, const QVariantMap& info) { shown = info.value(address).value<QImage>(); });
    HDRazOdezoImageViewController panel;
    panel.view()->setFrame(0, 0, 700, 165);
    panel.setTitle(QStringLiteral("List"), QStringLiteral("Text"), address);
    ASSERT_TRUE(settleWork());
    ASSERT_FALSE(shown.isNull()) << "fetched, stored and announced";
    EXPECT_TRUE(fileengine::isMxImageFileExist(QString(address).remove(u'/')));

    demo->router().stop();
    shown = QImage();
    HDRazOdezoImageViewController again;
    again.setTitle(QStringLiteral("List"), QString(), address);
    // Decoded off the main thread.
    EXPECT_TRUE(processEventsUntil([&] { return !shown.isNull(); })) << "a stored picture needs no request";
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// The panel shows the picture asked for last, whichever decode lands last: the first address is
// still being fetched when the second, a kept picture, is shown; the first one's answer comes
// after it and is kept, not shown.
TEST_F(LibraryHome, HeaderPanelShowsThePictureAskedForLast)
{
    FakeService service;
    // Gone before the service, so that its answer waits no longer then.
    std::promise<void> answer;
    service.route("GET", QStringLiteral("/first.png"),
                  [answered = answer.get_future().share()](const FakeService::Request&) {
                      answered.wait_for(std::chrono::milliseconds(kPatientWaitMs));
                      return FakeService::Reply::text(pngBytes(8, Qt::red));
                  });
    const QString first = service.url(QStringLiteral("/first.png"));
    const QString second = QStringLiteral("http://127.0.0.1:1/second.png");
    fileengine::writeFileToMxImagePath(pngBytes(8, Qt::blue), VivirPicDataRead::cacheFileName(second));

    HDRazOdezoImageViewController panel;
    panel.view()->setFrame(0, 0, 700, 165);
    const auto shown = [&] {
        const QImage image = panel.headImageView()->image();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    panel.setImageWithURL(first);
    panel.setImageWithURL(second);
    ASSERT_TRUE(processEventsUntil([&] { return shown() == QColor(Qt::blue); }));
    answer.set_value();
    ASSERT_TRUE(settleWork());
    EXPECT_TRUE(fileengine::isMxImageFileExist(VivirPicDataRead::cacheFileName(first))) << "the first answer came";
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "the picture asked for first replaced the one asked for last";
}

// On a slow link the pictures go a few at a time, and the banners, which the carousel asks for one
// after the other, do not wait behind the dozens of icons the grids ask for at once: each banner
// goes in the round after the one before, or in the next when an icon took the place that freed
// just before the banner was asked for. The icons of tiles on screen (the song lists and
// rankings left of the strips' edge) go before those off screen (the tiles right of it, the hot
// singers and stations below the page's fold).
TEST_F(LibraryHome, OnASlowLinkBannersAndTilesOnScreenDoNotWaitBehindTheOtherPictures)
{
    auto slow = std::make_shared<HeldPictures>();
    const int askedBefore = HttpSharedQueue::picturesHandedOver();
    const auto letAllGo = qScopeGuard([slow] { slow->open(); });
    serveDemo([slow](const httplib::Request& request, httplib::Response&) {
        if (request.path.starts_with("/demo-img/") || request.path.starts_with("/fmlogo/"))
            slow->arrive(request.path);
    });
    auto vivir = std::make_shared<HDVivIrViewController>();
    page = vivir;
    root()->addSubview(vivir->view());
    pump(100);
    ASSERT_TRUE(vivir->scrollView());

    const std::vector<const QList<HDVivIrItemView*>*> grids = {
        &vivir->songlist()->buttonItems(), &vivir->rangeView()->buttonItems(), &vivir->singerView()->buttonItems(),
        &vivir->radioView()->buttonItems()};
    const auto shownTiles = [&] {
        int n = 0;
        for (const auto* tiles : grids)
            n += int(std::count_if(tiles->begin(), tiles->end(),
                                   [](const HDVivIrItemView* t) { return !t->titleLabel()->text().isEmpty(); }));
        return n;
    };
    const auto allFilled = [&] {
        return std::all_of(grids.begin(), grids.end(),
                           [](const auto* tiles) { return !tiles->first()->titleLabel()->text().isEmpty(); });
    };
    // Every grid asked for its icons and the carousel for its first banner; four are on their way.
    const int most = HttpSharedQueue::kMaxPicturesHeld;
    ASSERT_TRUE(processEventsUntil([&] {
        return allFilled() && slow->cameThisRound() == most
            && most + HttpSharedQueue::picturesWaiting() == shownTiles() + 1;
    }));
    const int icons = shownTiles();
    const int total = icons + HDBannerView::kBannerCount;
    const QString bannerPath = QStringLiteral("/demo-img/banner");
    // A round is over once nothing more can come before the next letGo(): no picture asked for is
    // on its way between the gate and the service, the carousel has asked for the banner after the
    // one it was given, and every place is taken by a picture that came in the round or nothing
    // waits at the gate. "Nothing waits at the gate" alone tells too little: a request that left
    // it may not have reached the service yet, and the carousel asks for its next banner only once
    // it has stored the one before, which on a busy machine may take longer than some rounds of
    // icons. The rounds counted then were rounds the banner had not been asked for.
    const auto bannersCome = [&](const std::vector<HeldPictures::Arrival>& all) {
        return int(
            std::count_if(all.begin(), all.end(), [&](const auto& a) { return a.path.startsWith(bannerPath); }));
    };
    // Whether the banner after those come was asked for (it is at the gate once a round is over).
    const auto bannerAsked = [&](int asked, int banners) { return asked - icons > banners; };
    const auto roundOver = [&] {
        // Read in this order, a picture moving on meanwhile is missed, never counted twice.
        const std::vector<HeldPictures::Arrival> all = slow->arrived();
        const int waiting = HttpSharedQueue::picturesWaiting();
        const int asked = HttpSharedQueue::picturesHandedOver() - askedBefore;
        const int banners = bannersCome(all);
        const bool nextBannerAsked = banners == HDBannerView::kBannerCount || slow->cameThisRound(bannerPath) > 0
            || bannerAsked(asked, banners);
        return int(all.size()) + waiting == asked && nextBannerAsked
            && (slow->cameThisRound() == most || waiting == 0);
    };
    ASSERT_EQ(HttpSharedQueue::picturesHandedOver() - askedBefore, icons + 1)
        << "the icons of every tile and the first banner";

    // The places free a round at a time. A banner waiting at the gate when a round ends (at rest
    // then: every place is held at the service) takes the first place that frees after it.
    // Each banner found waiting at the end of a round, with the first such round.
    std::map<int, int> bannerWaitedAtEndOf;
    const auto noteWaitingBanner = [&](int round) {
        const int banners = bannersCome(slow->arrived());
        if (bannerAsked(HttpSharedQueue::picturesHandedOver() - askedBefore, banners))
            bannerWaitedAtEndOf.try_emplace(banners + 1, round);
    };
    noteWaitingBanner(0);
    for (int round = 1; int(slow->arrived().size()) < total; ++round) {
        ASSERT_LT(round, total);
        slow->letGo();
        ASSERT_TRUE(processEventsUntil(roundOver)) << "round " << round;
        noteWaitingBanner(round);
    }
    const std::vector<HeldPictures::Arrival> arrived = slow->arrived();

    int before = -1;
    for (int i = 1; i <= HDBannerView::kBannerCount; ++i) {
        SCOPED_TRACE(i);
        const QString path = QStringLiteral("/demo-img/banner%1.bmp").arg(i);
        const auto banner = std::find_if(arrived.begin(), arrived.end(), [&](const auto& a) { return a.path == path; });
        ASSERT_NE(banner, arrived.end());
        if (before >= 0) {
            EXPECT_LE(banner->round, before + 2) << "the banner waited behind the grids' icons";
        }
        if (bannerWaitedAtEndOf.contains(i)) {
            EXPECT_EQ(banner->round, bannerWaitedAtEndOf[i] + 1) << "a place that freed went to an icon first";
        }
        before = banner->round;
    }

    QSet<QString> onScreen;
    for (const HomeGridSection* grid :
         {static_cast<HomeGridSection*>(vivir->songlist()), static_cast<HomeGridSection*>(vivir->rangeView())}) {
        const auto entries = grid->entries();
        for (int i = 0; i < entries.size() && HomeTiles::tileX(i) < grid->strip()->width(); ++i)
            onScreen.insert(QUrl(entries.at(i).iconAddress).path());
    }
    ASSERT_FALSE(onScreen.isEmpty());
    // Those that came at once, before any place freed, came as they were asked for. After that no
    // icon off screen came in a round before one on screen (within a round they come in any order).
    int lastOnScreen = 0;
    int firstOffScreen = std::numeric_limits<int>::max();
    for (const auto& a : arrived) {
        if (a.round == 0 || a.path.contains(QStringLiteral("/banner")))
            continue;
        if (onScreen.contains(a.path))
            lastOnScreen = std::max(lastOnScreen, a.round);
        else
            firstOffScreen = std::min(firstOffScreen, a.round);
    }
    EXPECT_LE(lastOnScreen, firstOffScreen);
}
