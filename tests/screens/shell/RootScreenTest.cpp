/*
 * Drives MubixHDRootViewController through taps and drags in window coordinates, then checks its
 * frames, titles, labels and stored settings. RootScreenTest builds the screen on the fixture's
 * window in show(), and a test advances the fixture's clock to bring slides and springs to their
 * end. RememberedUser adds a fake user service whose answer is held back until the test releases
 * it, so that the state in the middle of a login can be seen. The tab factories, the play bar
 * factory and the push handler are static, so what a test installs has to be taken out again
 * before the next one runs.
 */
#include "ShellFixture.h"

#include "DemoAccounts.h"
#include "account/AccountSecrets.h"
#include "account/LoginFlags.h"
#include "account/UserLoginListData.h"
#include "account/UserOpBLL.h"
#include "catalogue/CatalogueConfig.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/FileSecretStore.h"
#include "platform/SecretQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "support/FakeService.h"
#include "support/OpenWatch.h"
#include "support/ProcessEvents.h"
#include "support/SettleWork.h"

#include "screens/download/HDDownTip.h"
#include "screens/nowplaying/PlayBarHost.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/shell/EmptyTabPage.h"
#include "screens/shell/LibraryNotice.h"
#include "screens/shell/MXRounderView.h"
#include "screens/shell/MXSleepTimerController.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/MubixHDSettingView.h"
#include "screens/shell/PageCache.h"
#include "screens/shell/TabPages.h"
#include "screens/shell/TestPageOneViewController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QBuffer>
#include <QFileInfo>

#include <cmath>
#include <future>

namespace {

// A root page that counts the times it became the visible top again.
class CountingPage : public EmptyTabPage {
public:
    using EmptyTabPage::EmptyTabPage;
    void topViewWillAppear() override { ++appeared; }
    int appeared = 0;
};

class RootScreenTest : public ShellFixture {
protected:
    void TearDown() override
    {
        // The screen is a member of this class and would otherwise live on until the test object
        // is destroyed, which is after ShellFixture::TearDown(). It follows the fixture's window,
        // so it has to go first. The factories are cleared after it, when no screen is left to ask
        // them for a page.
        screen.reset();
        for (int i = 0; i < TabPages::Count; ++i)
            TabPages::setFactory(i, {});
        ShellFixture::TearDown();
    }
    // Whatever the start is to see must be in place before this call: the window's size, the
    // stored tab indexes and the play bar factory. Tests of the upright start therefore resize the
    // window first and show the screen after.
    void show()
    {
        screen = std::make_unique<MubixHDRootViewController>();
        screen->followWindow(window.get());
        clock->advance(1);
    }
    // The tabs stand 70 points apart below a top margin of 96, and the 35 is half a tab. Tab 0 is
    // hit at y = 131 and tab 4 at 96 + 280 + 35 = 411.
    QPointF tabCentre(int index) const { return QPointF(40, 96 + 70 * index + 35); }
    // This reads the root page of the shown stack, so the title names the chosen tab even while
    // another page is pushed on top of it.
    QString currentTitle() const { return screen->currentStack()->rootController()->title(); }

    std::unique_ptr<MubixHDRootViewController> screen;
};

// The user of the last run is remembered, to be logged in again by the sign token kept in the
// secrets; the user service answers as the demo's accounts do, once the test lets it.
class RememberedUser : public RootScreenTest {
protected:
    static constexpr const char* kUserPath = "/new/app/i/user.php";

    // The order matters: the fake service's address has to be known to ServiceHost and
    // CatalogueConfig, and its routes set, before a test starts the login. UserOpBLL and
    // LoginFlags are reset so that no login state of an earlier test is taken over.
    void SetUp() override
    {
        RootScreenTest::SetUp();
        ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());
        ServiceHost::setOverride(service.baseUrl());
        MXConfigure::reset();
        service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        // Kept in a local and copied into the lambda below, because the lambda stays in
        // CatalogueConfig after this method has returned. Only the key "userlogin" gets an
        // address; other keys get an empty string.
        const QString user = service.url(kUserPath);
        CatalogueConfig::setServerConfig(
            {[] { return true; },
             [user](const QString& k) { return k == QLatin1String("userlogin") ? user : QString(); },
             {},
             {}});
        platform::SecretStore::setInstance(std::make_shared<platform::FileSecretStore>());
        UserOpBLL::reset();
        LoginFlags::reset();
        service.route("POST", kUserPath, [this](const FakeService::Request& r) {
            // Holds the request open until letTheServiceAnswer() is called. The future is shared
            // and stays ready from then on, so later requests pass straight through. The test's
            // own thread must stay free meanwhile, since it runs the event loop and gives the
            // release.
            answering.wait();
            const auto a = accounts.answer(r.query.value("cmd").toStdString(), r.body.toStdString());
            return FakeService::Reply{a.status, QByteArray::fromStdString(a.body), "application/json", {}};
        });
        // These four settings make up the remembered user: automatic login on, password kept, and
        // an id with its name. A test must store the sign token under the same id, 10001, for the
        // login to find it.
        ConfigProtocol::setIsAutoLogin(true);
        ConfigProtocol::setIsSavePassWord(true);
        ConfigProtocol::setUserId(QStringLiteral("10001"));
        ConfigProtocol::setUserNameMessage(QStringLiteral("demo"));
    }
    void TearDown() override
    {
        // A test that stopped early at an ASSERT may have left the handler waiting, so the answer
        // is released here in any case. Then the login is run to its end, and only after that are
        // the singletons it uses reset and the service's address withdrawn.
        letTheServiceAnswer();
        processEventsUntil([] { return !isStartLogin; });
        endWork();
        // The login's secrets are handed to their own thread and kept in this test's home.
        platform::SecretQueue::run([](platform::SecretStore&) {});
        UserLoginListData::reset();
        platform::SecretStore::setInstance(nullptr);
        UserOpBLL::reset();
        LoginFlags::reset();
        CatalogueConfig::reset();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        RootScreenTest::TearDown();
    }

    void letTheServiceAnswer()
    {
        // A promise takes its value once, and a second set_value() throws. The exchange lets the
        // first caller through, so a test can release the answer and TearDown() can call this
        // again.
        if (!released.exchange(true))
            answer.set_value();
    }

    FakeService service;
    // Built from the service's address, so it must stay declared after the service: members are
    // initialised in the order of their declaration.
    DemoAccounts accounts{std::string(), service.baseUrl().toStdString()};
    std::promise<void> answer;
    std::shared_future<void> answering = answer.get_future().share();
    std::atomic<bool> released{false};
};

} // namespace

TEST_F(RootScreenTest, FirstStartShowsTheMineTabAndTheColumn)
{
    // No tab index was stored by this test, so the start falls to tab 0. The chosen tab's button
    // takes no touches while the others do, which keeps a second tap on it from choosing it again.
    show();
    EXPECT_EQ(currentTitle(), "我的");
    EXPECT_TRUE(screen->tabButton(0)->isSelected());
    EXPECT_FALSE(screen->tabButton(0)->isUserInteractionEnabled());
    for (int i = 1; i < TabPages::Count; ++i)
        EXPECT_TRUE(screen->tabButton(i)->isUserInteractionEnabled()) << i;
    EXPECT_EQ(screen->pageCache().totalCost(), 20);
    // The frames meet the edges of a screen of 1024 by 768: 75 + 949 = 1024 across for the stack,
    // and 673 + 95 = 768 down for the play bar. The stack ends at 653, 20 points above the bar.
    EXPECT_EQ(screen->currentStack()->view()->frame(), QRectF(75, 0, 949, 653));
    EXPECT_EQ(screen->playBar()->frame(), QRectF(0, 673, 1024, 95));
    EXPECT_EQ(screen->userNameLabel()->text(), "未登录");
    render("root_screen");
}

TEST_F(RootScreenTest, TheColumnTakesTouchesAgain)
{
    show();
    screen->leftNavView()->setUserInteractionEnabled(false);
    screen->enableLeftNav();
    EXPECT_TRUE(screen->leftNavView()->isUserInteractionEnabled());
}

TEST_F(RootScreenTest, UserButtonShowsTheLoggedInUsersHeadImageUntilLogOut)
{
    show();
    // The picture shown with nobody logged in. The checks below compare with it, both to see that
    // a head image has arrived and to see that it has gone again.
    const QImage standard = screen->headImageButton()->imageForState(ui::Button::Normal);
    QImage head(40, 40, QImage::Format_RGB32);
    head.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    head.save(&out, "PNG");
    const auto headImageChanged = [] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("updata_user_headimage"));
    };

    // The data is there but isLoginSucceed is still false, so the notification must leave the
    // button as it is. The same data is shown once the flag is set and the notification is posted
    // again.
    SingerMessageViewHeadImageData::setHeadImageData(png);
    headImageChanged();
    EXPECT_EQ(screen->headImageButton()->imageForState(ui::Button::Normal), standard) << "nobody is logged in";

    isLoginSucceed = true;
    headImageChanged();
    // Decoded off the main thread.
    const auto button = [&] { return screen->headImageButton()->imageForState(ui::Button::Normal); };
    ASSERT_TRUE(processEventsUntil([&] { return button() != standard; }));
    const QImage shown = button();
    EXPECT_EQ(shown.size(), QSize(63, 63));
    // In a picture of 63 by 63 the pixel (31, 31) is the middle. The pixel (2, 2) lies about 29
    // points from the middle both ways, some 41 in a straight line, which is outside the circle's
    // radius of 31.5 and so must be transparent.
    EXPECT_EQ(shown.pixelColor(31, 31), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(2, 2).alpha(), 0) << "cut round";
    render("root_screen_head_image");

    SingerMessageViewHeadImageData::setHeadImageData("not a picture");
    headImageChanged();
    // Data that cannot be decoded brings the standard picture back instead of leaving the last
    // head image up. It too is waited for, as the failure is known only after the decode.
    EXPECT_TRUE(processEventsUntil([&] { return button() == standard; }));

    // A log-out while the head still decodes: the decode, landing after, does not bring it back.
    SingerMessageViewHeadImageData::setHeadImageData(png);
    headImageChanged();
    isLoginSucceed = false; // log-out
    headImageChanged();
    // Checked without running the event loop: a log-out has to restore the standard picture within
    // the notification itself. settleWork() then lets the pending decode finish, since without it
    // the last check could pass merely because the decode had not landed yet.
    EXPECT_EQ(screen->headImageButton()->imageForState(ui::Button::Normal), standard);
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(button(), standard) << "the head decoded for the login came back after the log-out";
    // The head image data is static and would still be there for the next test.
    SingerMessageViewHeadImageData::setHeadImageData({});
}

TEST_F(RootScreenTest, StackIndexOutsideTheTabsSelectsMineAndClearsNothing)
{
    ConfigProtocol::setStackIndex(9);
    // clearupIndex(0) sets the singer sub-tab back to 0, as the first case of the next test shows.
    // A 2 that survives the start therefore proves that falling back to the first tab does not
    // clear the sub-tabs the way choosing that tab does.
    ConfigProtocol::setSingerIndex(2);
    show();
    EXPECT_EQ(currentTitle(), "我的");
    EXPECT_EQ(ConfigProtocol::getSingerIndex(), 2);
}

TEST_F(RootScreenTest, ClearupIndexResetsTheOtherTabsRememberedSubTabs)
{
    struct Case {
        int stack;
        // The values expected afterwards, when all four start from 1. Stack 3 owns the singer
        // sub-tab, so {0, 1, 0, 0} remains. Stack 1 owns none and clears all four, while 7 is no
        // tab that clears and leaves everything alone.
        QList<int> kept; // local music, singer, radio, MV
    };
    for (const Case& c : {Case{0, {1, 0, 0, 0}}, Case{1, {0, 0, 0, 0}}, Case{3, {0, 1, 0, 0}}, Case{4, {0, 0, 1, 0}},
                          Case{5, {0, 0, 0, 1}}, Case{7, {1, 1, 1, 1}}}) {
        ConfigProtocol::setLocalMusicIndex(1);
        ConfigProtocol::setSingerIndex(1);
        ConfigProtocol::setRadioIndex(1);
        ConfigProtocol::setMVIndex(1);
        const QFileInfo settings(ConfigProtocol::GetConfigPath());
        ASSERT_TRUE(ConfigProtocol::flushWrites(std::chrono::seconds(30))); // the writes above are in place
        // Watches the settings' directory for a file moved onto the settings' name, so it counts
        // replacements of the file. It is set up after the first flush, or the four writes of the
        // preparation would be counted too. The flush after clearupIndex() makes sure its write
        // has happened before the count is read.
        OpenWatch replaced(settings.path(), IN_MOVED_TO, QFile::encodeName(settings.fileName()));
        MubixHDRootViewController::clearupIndex(c.stack);
        ASSERT_TRUE(ConfigProtocol::flushWrites(std::chrono::seconds(30)));
        EXPECT_EQ((QList<int>{ConfigProtocol::getLocalMusicIndex(), ConfigProtocol::getSingerIndex(),
                              ConfigProtocol::getRadioIndex(), ConfigProtocol::getMVIndex()}),
                  c.kept)
            << c.stack;
        // The start waits for this, and each write of the file for the disk: one write at most.
        EXPECT_EQ(replaced.opens(), (c.kept == QList<int>{1, 1, 1, 1}) ? 0 : 1) << c.stack;
    }
}

TEST_F(RootScreenTest, EachTabKeepsItsStackWithItsOpenPages)
{
    std::shared_ptr<CountingPage> search;
    TabPages::setFactory(TabPages::Search, [&](const QString& title) {
        // The page is handed to the screen and also kept here, so that the test can read its
        // counter while another page covers it.
        search = std::make_shared<CountingPage>(title);
        return search;
    });
    show();
    tap(tabCentre(1));
    EXPECT_EQ(currentTitle(), "搜索");
    EXPECT_EQ(ConfigProtocol::getStackIndex(), 1);
    screen->pushViewController(std::make_shared<TestPageOneViewController>(QStringLiteral("list")));
    clock->advance(300);
    tap(tabCentre(2));
    EXPECT_EQ(currentTitle(), "乐库");
    tap(tabCentre(1));
    ASSERT_NE(screen->currentStack()->topViewController(), nullptr);
    EXPECT_EQ(screen->currentStack()->topViewController()->view()->frame().x(), 120);
    EXPECT_EQ(search->appeared, 0) << "the list page on top hears it, not the root page";
    // The first tab alone costs 20, as the first start shows, and the two tabs opened since add
    // 30. Going back to tab 1 adds nothing, because its stack is taken from the cache and not made
    // again.
    EXPECT_EQ(screen->pageCache().totalCost(), 20 + 20 + 10);
}

// A home that takes no writes is told in a notice that holds nothing back: while it shows, the
// tabs answer taps, and 收到 still puts it away.
TEST_F(RootScreenTest, TheWindowActsWhileTheNoticeOfAHomeThatTakesNoWritesShows)
{
    show();
    for (const auto state : {platform::AppHome::WriteState::Full, platform::AppHome::WriteState::ReadOnly}) {
        SCOPED_TRACE(LibraryNotice::text(state).toStdString());
        // The round before this one ended on tab 2, so the first tab is chosen again. Otherwise
        // the tap on tab 2 below would change nothing and prove nothing.
        tap(tabCentre(0));
        ASSERT_EQ(currentTitle(), "我的");
        LibraryNotice::tell(DBVersionControl::Problem::None, state);
        ASSERT_TRUE(processEventsUntil([&] { return alerts().size() == 1; }));
        ui::AlertView* notice = alerts().first();
        EXPECT_EQ(notice->message(), LibraryNotice::text(state));
        clock->advance(300);
        tap(tabCentre(2));
        EXPECT_EQ(currentTitle(), "乐库") << "the tab did not answer while the notice showed";
        ASSERT_EQ(alerts().size(), 1);
        ui::Button* answer = notice->buttonAtIndex(notice->cancelButtonIndex());
        ASSERT_NE(answer, nullptr);
        tap(answer->convertPoint(answer->bounds().center(), nullptr));
        clock->advance(300);
        EXPECT_TRUE(processEventsUntil([&] { return alerts().isEmpty(); })) << "收到 did not put the notice away";
    }
}

TEST_F(RootScreenTest, DraggingTheTopPagePopsItOnlyPastTwoHundredPoints)
{
    show();
    screen->pushViewController(std::make_shared<TestPageOneViewController>(QStringLiteral("p")));
    clock->advance(300);
    ui::View* page = screen->currentStack()->topViewController()->view();
    // Taken in window coordinates while the page is at rest. It serves the second drag as well,
    // because the first one ends with the page back at the same centre.
    const QPointF start = page->convertPoint(QPointF(400, 500), nullptr);
    const QPointF centre = page->center();
    drag(start, start + QPointF(150, 0), 10, 100);
    clock->advance(300);
    EXPECT_EQ(page->center(), centre) << "slow short drag springs back";
    drag(start, start + QPointF(250, 0), 10, 100);
    clock->advance(300);
    // Null means that nothing is pushed and the root page is showing. The distance decides: 150
    // points spring back, 250 points pop the page.
    EXPECT_EQ(screen->currentStack()->topViewController(), nullptr);
    // On the root page a drag does nothing.
    drag(QPointF(500, 300), QPointF(800, 300));
    EXPECT_EQ(currentTitle(), "我的");
}

// With a list page open, the sleep timer's dial over it follows a drag along its ring; the drag
// is the dial's, not the page's.
TEST_F(RootScreenTest, TheSleepTimerDialFollowsADragOverAnOpenPage)
{
    ConfigProtocol::setFirstSleepTimerTipHasShown();
    show();
    screen->pushViewController(std::make_shared<TestPageOneViewController>(QStringLiteral("p")));
    clock->advance(300);
    ui::View* page = screen->currentStack()->topViewController()->view();
    const QPointF pageCentre = page->center();
    tap(screen->settingButton()->convertPoint(QPointF(35, 35), nullptr));
    MubixHDSettingView* menu = screen->settingView();
    ASSERT_NE(menu, nullptr);
    menu->upToTimerEvent();
    clock->advance(800);
    MXRounderView* dial = menu->timerController()->rounderView();
    // A point on a circle of radius 120 around (134.5, 134.5), with the angle counted clockwise
    // from the top. Angle 0 gives (134.5, 14.5) and a quarter turn gives (254.5, 134.5). The
    // result is in window coordinates, as press() and move() need it.
    const auto onRing = [dial](double angle) {
        return dial->convertPoint(QPointF(134.5 + 120 * std::sin(angle), 134.5 - 120 * std::cos(angle)), nullptr);
    };
    ASSERT_TRUE(page->pointInside(page->convertPointFrom(onRing(0.05), nullptr))) << "the dial lies over the page";
    // Press and release are both shifted by 0.05 from the axes, so the sweep between them is
    // exactly a quarter turn, which the dial reads as 15 minutes.
    press(onRing(0.05));
    for (int i = 1; i <= 20; ++i) { // a quarter turn, clockwise
        clock->advance(16);
        move(onRing(0.05 + i * (M_PI / 2) / 20));
    }
    release(onRing(M_PI / 2 + 0.05));
    EXPECT_EQ(menu->timerController()->timeLabel()->text(), QStringLiteral("00:15:00"));
    clock->advance(300);
    EXPECT_EQ(page->center(), pageCentre) << "the page under the dial stays";
    EXPECT_NE(screen->currentStack()->topViewController(), nullptr);
}

TEST_F(RootScreenTest, AnEvictedTabStaysOnScreenUntilLeftThenComesBackNew)
{
    show();
    tap(tabCentre(4));
    const auto radio = screen->tabPage(4);
    // Emptying the cache takes away the page's entry but not the stack on show, which the screen
    // still holds. Only leaving the tab lets go of it, so coming back has to build a new page.
    screen->pageCache().removeAllObjects();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->tabPage(4), nullptr);
    EXPECT_EQ(currentTitle(), "电台") << "the current stack stays shown";
    tap(tabCentre(0));
    tap(tabCentre(4));
    EXPECT_NE(screen->tabPage(4), radio);
    EXPECT_EQ(currentTitle(), "电台");
}

TEST_F(RootScreenTest, SettingsButtonOpensTheMenuAndATapBesideItClosesIt)
{
    show();
    tap(screen->settingButton()->convertPoint(QPointF(35, 35), nullptr));
    MubixHDSettingView* menu = screen->settingView();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->view()->superview(), screen->view());
    // Without an activity row: four rows, 223.5 points high, bottom 100 points above the edge.
    EXPECT_EQ(menu->items().size(), 4);
    // The menu covers x from 61 to 355 and y from 444.5 to 668, so the tap at (700, 300) lands
    // beside it.
    EXPECT_EQ(menu->bgView()->frame(), QRectF(61, 768 - 100 - 223.5, 294, 223.5));
    render("settings_menu");
    tap(QPointF(700, 300));
    EXPECT_EQ(menu->view()->superview(), nullptr);
}

TEST_F(RootScreenTest, PlayBarFactoryPlugsTheBarIn)
{
    ui::View* made = nullptr;
    MubixHDRootViewController::setPlayBarFactory(
        [&](const QRectF& frame, ui::View*) { return made = new ui::View(frame); });
    show();
    // The factory is static and the lambda refers to the local variable above, so it must be gone
    // before this test ends. It is asked during the start, which is over by now.
    MubixHDRootViewController::setPlayBarFactory({});
    EXPECT_EQ(screen->playBar(), made);
    EXPECT_EQ(made->superview(), screen->view());
}

// A window taller than wide is portrait: the stack and its pages take the portrait geometry and
// hear the rotation.
TEST_F(RootScreenTest, TurningTheWindowUprightRelaysTheCurrentStack)
{
    show();
    screen->pushViewController(std::make_shared<TestPageOneViewController>(QStringLiteral("p")));
    clock->advance(300);
    window->resize(600, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isPortrait());
    EXPECT_TRUE(MubixHDRootViewController::isScreenPortrait());
    // The window is 600 by 800, but frames are in points of a screen of 768 by 1024: 75 + 693 =
    // 768. The height of 909 again leaves 20 points above the bar, which begins at 1024 - 95 =
    // 929. The pushed page starts 120 in, so it is 693 - 120 = 573 wide.
    EXPECT_EQ(screen->currentStack()->view()->frame(), QRectF(75, 0, 693, 909));
    auto* page = static_cast<TestPageOneViewController*>(screen->currentStack()->topViewController());
    EXPECT_EQ(page->view()->frame(), QRectF(120, 0, 573, 909));
    EXPECT_EQ(page->table()->frame(), QRectF(0, 300, 320, 370)) << "the page heard relayoutPortrait";
    EXPECT_EQ(screen->playBar()->frame(), QRectF(0, 1024 - 95, 768, 95));
    render("root_screen_portrait");
}

// The play bar the application plugs in takes the root screen's background and its controls'
// places for each orientation, at the start and on each turn; a download-quality dialog that is
// up centres itself anew.
TEST_F(RootScreenTest, TurningTheWindowLaysOutThePlayBarAndTheDownloadDialog)
{
    MubixHDRootViewController::setPlayBarFactory(&PlayBarHost::rootBarArea);
    // Looks the bar up anew at each call. An empty list of subviews gives null through value(0),
    // which the ASSERT_TRUE after show() catches before the bar is used.
    const auto bar = [&] { return qobject_cast<PlayBarViewHD*>(screen->playBar()->subviews().value(0)); };
    const qreal portraitListX = 713;
    const qreal landscapeListX = 966;

    window->resize(600, 800);
    QCoreApplication::processEvents();
    show();
    ASSERT_TRUE(bar());
    // Equal cache keys mean that both images share the same data, so this compares the picture
    // used and not just its look.
    EXPECT_EQ(bar()->backgroundImgView()->image().cacheKey(),
              ui::Image::named(QStringLiteral("play_bar_bg2.png")).cacheKey());
    EXPECT_EQ(bar()->playListBtn()->frame().x(), portraitListX) << "started upright";

    window->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->playListBtn()->frame().x(), landscapeListX);
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("A - B"));
    song->setM4aFileSize(4 * 1024 * 1024);
    auto* tip = new HDDownTip;
    tip->setDownSongInfos({song});
    tip->setRootView(screen->view());
    tip->showTips();
    clock->advance(500);
    ASSERT_EQ(tip->superview(), screen->view());

    window->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->playListBtn()->frame().x(), portraitListX) << "turned upright";
    EXPECT_EQ(tip->frame(), QRectF(0, 0, 768, 1024)) << "the dialog kept the landscape frame";
    MubixHDRootViewController::setPlayBarFactory({});
    render("root_screen_portrait_play_bar");
}

// The bar is made with the places of a screen wider than tall: upright at the start it takes the
// portrait places, wider than tall it keeps those of its making until the first turn.
TEST_F(RootScreenTest, TheBarTakesThePortraitPlacesAtTheStartOnlyUpright)
{
    MubixHDRootViewController::setPlayBarFactory(&PlayBarHost::rootBarArea);
    const auto bar = [&] { return qobject_cast<PlayBarViewHD*>(screen->playBar()->subviews().value(0)); };
    struct Start {
        QSize window;
        qreal listX, bufferY, timeY;
    };
    const Start starts[] = {
        {{600, 800}, 713, 57, 55},
        {{800, 600}, 967, 55, 57},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.window.width());
        window->resize(start.window);
        QCoreApplication::processEvents();
        show();
        ASSERT_TRUE(bar());
        EXPECT_EQ(bar()->playListBtn()->frame().x(), start.listX);
        EXPECT_EQ(bar()->buffer()->frame().y(), start.bufferY);
        EXPECT_EQ(bar()->playTime()->frame().y(), start.timeY);
        // Dropped before the next resize, so that this screen does not turn with the window. It
        // also keeps two screens from existing at once, since show() builds the new one before it
        // replaces the old.
        screen.reset();
    }
    MubixHDRootViewController::setPlayBarFactory({});
}

// A log-out closes the Mine hub's open sub-page while its cloud lists side tab is chosen (they
// ask for a login); a push message has the installed closer take the overlays away first.
TEST_F(RootScreenTest, LogOutClosesTheCloudListPageAndAPushClosesTheOverlays)
{
    show();
    const auto logOut = [] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_hdloginCancel"));
    };
    for (int sideTab : {0, 4}) {
        ConfigProtocol::setLocalMusicIndex(sideTab);
        // Null in the first round, where only the root page is there. The page pushed for side tab
        // 0 survives its log-out, so in the second round this is that page, and the log-out has to
        // take away just the one above it.
        MubixHDViewController* below = screen->currentStack()->topViewController();
        auto page = std::make_shared<TestPageOneViewController>(QStringLiteral("歌单"));
        screen->pushViewController(page);
        clock->advance(400);
        ASSERT_EQ(screen->currentStack()->topViewController(), page.get());
        logOut();
        clock->advance(400);
        EXPECT_EQ(screen->currentStack()->topViewController(), sideTab == 4 ? below : page.get()) << sideTab;
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->userNameLabel()->text(), "未登录");
    }

    int closed = 0;
    MubixHDRootViewController::setPushSkipHandler([&] { ++closed; });
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    // The handler refers to the local counter and is static, so it is removed at once. The count
    // is read without running the event loop, so the closer has to be called within the
    // notification.
    MubixHDRootViewController::setPushSkipHandler({});
    EXPECT_EQ(closed, 1);
}

// The column says that the remembered user logs in while the request is out; when the service
// refuses the kept sign token (the password was changed elsewhere), it says nobody is logged in,
// though a refused automatic login tells the user nothing else.
TEST_F(RememberedUser, TheColumnSaysLoggedOutWhenTheAutomaticLoginIsRefused)
{
    // The id matches the one stored in SetUp(), so the automatic login finds a token to send, but
    // it is not one the demo's accounts accept.
    AccountSecrets::storeSignToken(QStringLiteral("10001"), QStringLiteral("a sign of another device"));
    show();
    ASSERT_TRUE(UserLoginListData::startAutoLoginAtLaunch());
    // Once the service has noted the request its handler is blocked, so the login cannot end
    // before the label is read. That makes the text for a running login certain to be seen,
    // however fast the machine.
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsTo(kUserPath).size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->userNameLabel()->text(), "登录中");

    letTheServiceAnswer();
    ASSERT_TRUE(processEventsUntil([] { return !isStartLogin; }));
    EXPECT_TRUE(processEventsUntil([&] { return screen->userNameLabel()->text() == "未登录"; }))
        << screen->userNameLabel()->text().toStdString();
}
