#include "ShellFixture.h"

#include "../ShownTips.h"

#include "account/LoginFlags.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/HDtipsViewController.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "support/MonitorSink.h"
#include "support/OffMain.h"
#include "support/ProcessEvents.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QFontMetricsF>

#include <thread>

namespace {

class AppEvents : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        tips = std::make_unique<AppTips>([this] { return root(); });
        tips->registerNotifications();
    }
    void TearDown() override
    {
        HDaddMusicData::resetInstance();
        tips.reset();
        ShellFixture::TearDown();
    }
    bool tipShown() const { return tips->loadingTip() && tips->loadingTip()->superview(); }

    std::unique_ptr<AppTips> tips;
};

} // namespace

TEST_F(AppEvents, ANewTipReplacesTheOldOneAndStaysTwoSecondsFromItsOwnStart)
{
    tips->showTipsViewOnMain("first");
    QPointer<HDTipsView> first = tips->loadingTip();
    clock->advance(1000);
    tips->showTipsViewOnMain("second");
    EXPECT_TRUE(first.isNull());
    HDTipsView* tip = tips->loadingTip();
    ASSERT_TRUE(tip);
    // The text-only tip box: as wide as its text and 10 on each side, 50 high.
    EXPECT_EQ(tip->tipType(), HDTipsView::Normal);
    EXPECT_EQ(tip->tipContent(), "second");
    EXPECT_EQ(tip->size(), QSizeF(QFontMetricsF(tip->contentLayer()->font()).horizontalAdvance("second") + 20, 50));
    EXPECT_EQ(tip->center(), QPointF(512, 384));
    clock->advance(1500);
    EXPECT_TRUE(tipShown());
    clock->advance(500);
    EXPECT_FALSE(tipShown());
}

// The bubble is a view like any other: while it shows, a tap on it does not reach the button under
// it; once it is gone, the button answers.
TEST_F(AppEvents, TheTipTakesTheTapsThatLandOnIt)
{
    int taps = 0;
    auto* under = new ui::Button(QRectF(0, 0, 120, 60));
    under->setCenter(QPointF(512, 384));
    under->addTarget(
        ui::Control::TouchUpInside, [&] { ++taps; }, under);
    root()->addSubview(under);
    tips->showTipsViewOnMain(QStringLiteral("已加入\"我喜欢\"列表"));
    ASSERT_TRUE(processEventsUntil([&] { return tipShown(); }));
    tap(QPointF(512, 384));
    EXPECT_EQ(taps, 0) << "the tap went through the bubble";
    clock->advance(AppTips::kTipMs);
    ASSERT_FALSE(tipShown());
    tap(QPointF(512, 384));
    EXPECT_EQ(taps, 1);
    delete under;
}

// The add-to-list worker's overlay (an import's progress sheet among them) goes when any tip of
// the application shows, not only when its own callers take it away.
TEST_F(AppEvents, ATipTakesTheAddWorkersOverlayAway)
{
    const auto worker = HDaddMusicData::getHDaddMusicDataInstance();
    worker->showTipsForIpodListSyIng();
    QPointer<ui::View> overlay = worker->tips() ? worker->tips()->view() : nullptr;
    ASSERT_TRUE(overlay && overlay->superview()) << "no import sheet shown";
    tips->showTipsViewOnMain(QStringLiteral("已加入\"我喜欢\"列表"));
    ASSERT_TRUE(processEventsUntil([&] { return tipShown(); }));
    EXPECT_TRUE(!overlay || !overlay->superview()) << "the import sheet stays under the tip";
    HDaddMusicData::resetInstance();
}

// The refusal to queue songs while a station plays is the add worker's tip, for a second.
TEST_F(AppEvents, NoticesFromWorkerThreadsShowOnTheMainThread)
{
    std::thread([] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("cannot_play_later_for_radio_playing"));
    }).join();
    ASSERT_TRUE(processEventsUntil([&] { return addWorkerTip() == AppTips::kRadioPlaying; }));
    EXPECT_FALSE(tipShown()) << "not the application's bubble";
    EXPECT_EQ(workerTipForASecond(*clock, AppTips::kRadioPlaying), "");
}

// The cloud lists' quota notice, from any thread, shows the framed dialog on the root screen with
// its OK button only; a second notice replaces the first, and OK hides it.
TEST_F(AppEvents, TheQuotaNoticeShowsTheFramedAlertOnTheRootScreen)
{
    const auto notice = [] {
        std::thread([] {
            platform::NotificationCenter::defaultCenter()->post(QStringLiteral("net_list_fize_size_limit"));
        }).join();
    };
    const auto onRoot = [&](HDdelectAlertView* alert) {
        return alert && alert->view() && alert->view()->superview() == root();
    };
    notice();
    ASSERT_TRUE(processEventsUntil([&] { return onRoot(tips->hDdelectAlertView()); }));
    HDdelectAlertView* first = tips->hDdelectAlertView();
    EXPECT_EQ(first->headLable()->text(), AppTips::kQuotaTitle);
    EXPECT_EQ(first->MessageLabel()->text(), AppTips::kQuotaMessage);
    EXPECT_TRUE(first->CancelButton()->isHidden());
    EXPECT_FALSE(first->OkButton()->isHidden());
    clock->advance(1000);
    render("quota_alert");

    QPointer<ui::View> firstView = first->view();
    notice();
    ASSERT_TRUE(processEventsUntil([&] { return tips->hDdelectAlertView() != first; }));
    EXPECT_TRUE(onRoot(tips->hDdelectAlertView()));
    EXPECT_TRUE(firstView.isNull()) << "the replaced alert stays on the screen";

    QPointer<ui::View> second = tips->hDdelectAlertView()->view();
    clock->advance(1000);
    ui::Button* ok = tips->hDdelectAlertView()->OkButton();
    tap(ok->convertPoint(ok->bounds().center(), nullptr));
    clock->advance(1000);
    EXPECT_TRUE(!second || !second->superview()) << "OK leaves the alert shown";
}

TEST_F(AppEvents, BackgroundMarksACleanPointAndForegroundTakesItBack)
{
    AppDelegate app;
    ConfigProtocol::setUsingSucess(false);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(app.bToBackground());
    EXPECT_TRUE(ConfigProtocol::usingSuccess());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(app.bToBackground());
    EXPECT_FALSE(ConfigProtocol::usingSuccess());
}

// The stored cover maps come back at start and on every return to the foreground; a map with
// entries means the lists' covers were asked for, an empty one lets the next build ask again.
TEST_F(AppEvents, RestoredCoverMapsTellTheListPagesWhetherToAskForCovers)
{
    const QVariantMap saved{
        {QStringLiteral("收藏"), QStringList{QStringLiteral("/covers/a.png"), QStringLiteral("a")}}};
    isLoginSucceed = true;
    for (bool withEntries : {true, false}) {
        ConfigProtocol::setNetCollectionImageDict(withEntries ? saved : QVariantMap());
        ConfigProtocol::setLocalCollectionImageDict(withEntries ? saved : QVariantMap());
        netCollectionListMusicIsPlayed = !withEntries;
        HDMyLocalCollectionViewController::localCollectionListMusicIsPlayed = !withEntries;
        AppDelegate::getLocalCollectionListImagePathDict();
        AppDelegate::getNetCollectionListImagePathDict();
        EXPECT_EQ(netCollectionListMusicIsPlayed, withEntries);
        EXPECT_EQ(HDMyLocalCollectionViewController::localCollectionListMusicIsPlayed, withEntries);
    }
    isLoginSucceed = false;
    netCollectionListMusicIsPlayed = false;
    HDNeCollectionHeadImageData::resetInstance();
    HDPlayMusicImageLoader::resetInstance();
}

// The region question is asked only while the flag is open and the network is there; the start
// report that follows it goes out once for the application.
TEST_F(AppEvents, TheRegionQuestionSettlesTheFlagAndReportsTheStartOnce)
{
    // The region rule of an earlier test in this process has asked its first question already.
    MXConfigure::reset();
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    const auto network = std::make_shared<SwitchedEnvironment>();
    ServiceEnvironment::setInstance(network);
    service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
    {
        const MonitorSink monitor(service);
        AppDelegate app;
        const auto region = MXConfigure::ShareConfigure();
        const struct {
            const char* name;
            int flag;
            bool connected;
            int questions;
            int settled;
            const char* reports;
        } cases[] = {
            {"no network", MXConfigure::Unknown, false, 0, MXConfigure::Unknown, ""},
            {"unknown", MXConfigure::Unknown, true, 1, MXConfigure::Inside, "1"},
            {"undetermined: asked again, reported once", MXConfigure::Undetermined, true, 2, MXConfigure::Inside, "1"},
            {"settled outside", MXConfigure::Outside, true, 2, MXConfigure::Outside, "1"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            region->setChinaUserFlag(c.flag);
            network->connected = c.connected;
            offMain([&] { app.setChinaUser(); });
            // An undetermined flag is asked again on the global queue.
            EXPECT_TRUE(processEventsUntil([&] {
                return service.requestCount(QStringLiteral("/check/isCn")) == c.questions
                    && region->chinaUserFlag() == c.settled;
            })) << service.requestCount(QStringLiteral("/check/isCn")) << " " << region->chinaUserFlag();
            // The report leaves on its own thread while the flag says inside.
            if (*c.reports) {
                EXPECT_TRUE(monitor.waitFor(14, c.reports)) << monitor.states(14);
            }
        }
        EXPECT_EQ(monitor.states(14), "1");
    }
    HttpSharedQueue::shutdown();
    ServiceHost::setOverride(QString());
    ServiceEnvironment::setInstance(nullptr);
    MXConfigure::reset();
}
