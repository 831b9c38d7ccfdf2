#include "ShellFixture.h"

#include "account/LoginFlags.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/TipBubbleView.h"
#include "support/ProcessEvents.h"
#include "ui/AlertView.h"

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
    QPointer<TipBubbleView> first = tips->loadingTip();
    clock->advance(1000);
    tips->showTipsViewOnMain("second");
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(tips->loadingTip()->text(), "second");
    EXPECT_EQ(tips->loadingTip()->center(), QPointF(512, 384));
    clock->advance(1500);
    EXPECT_TRUE(tipShown());
    clock->advance(500);
    EXPECT_FALSE(tipShown());
}

TEST_F(AppEvents, NoticesFromWorkerThreadsShowOnTheMainThread)
{
    std::thread([] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("cannot_play_later_for_radio_playing"));
    }).join();
    ASSERT_TRUE(processEventsUntil([&] { return tipShown(); }));
    EXPECT_EQ(tips->loadingTip()->text(), AppTips::kRadioPlaying);

    std::thread([] { platform::NotificationCenter::defaultCenter()->post(QStringLiteral("net_list_fize_size_limit")); })
        .join();
    const auto alertShown = [&] {
        for (ui::View* v : window->overlayView()->subviews())
            if (qobject_cast<ui::AlertView*>(v))
                return true;
        return false;
    };
    ASSERT_TRUE(processEventsUntil(alertShown));
    render("quota_alert");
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
