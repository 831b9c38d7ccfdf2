#include "MVScreenFixture.h"

#include "commonview/HDdelectAlertView.h"
#include "foundation/MXCommonTools.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "commonview/NavigationBar.h"
#include "platform/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

// The share of pixels that are not (nearly) black.
double litShare(const QImage& image)
{
    if (image.isNull())
        return 0;
    int lit = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            lit += qGray(image.pixel(x, y)) > 24 ? 1 : 0;
    return double(lit) / ((image.height() / 4 + 1) * (image.width() / 4 + 1));
}

} // namespace

// An online video: the tracker's answer goes to the proxy, the player reads the loopback address,
// pictures and sound come out, and leaving closes the player and gives the flags back.
TEST_F(MVScreenTest, AnOnlineVideoPlaysThroughTheProxyWithPicturesAndSound)
{
    auto player = HDMovieViewController::present(item(), QStringLiteral("搜索"));
    EXPECT_TRUE(g_isplaymv);
    EXPECT_TRUE(g_isEnter);
    EXPECT_EQ(player->titleLabel()->text(), QStringLiteral("Demo Trio - Colour Bars"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 3; }, 20000));
    EXPECT_FALSE(player->isLocal());
    EXPECT_EQ(player->mvHash(), videoHash);
    EXPECT_EQ(player->movieLength(), 3); // the probe's 4 s less one
    EXPECT_GT(litShare(player->movieView()->image()), 0.5);
    ASSERT_TRUE(window->savePng(output(QStringLiteral("MVPlayerFirstFrames.png"))));
    // The proxy fetched the video from the origin in ranges (the length probe reads it plainly).
    int ranged = 0;
    for (const FakeService::Request& r : service.requestsTo(QStringLiteral("/v.mp4")))
        ranged += r.headers.contains(QStringLiteral("range")) ? 1 : 0;
    EXPECT_GE(ranged, 1);
    ASSERT_TRUE(processEventsUntil([&] { return capture->seconds() > 0.2; }, 10000));

    player->returnToMain();
    EXPECT_FALSE(g_isplaymv);
    EXPECT_FALSE(g_isEnter);
    EXPECT_FALSE(HDMovieViewController::presented());
}

// Keeping while the proxy still caches, then leaving: the dialog asks; Cancel plays on; OK drops
// the keep request and leaves, keeping nothing.
TEST_F(MVScreenTest, LeavingWhileAKeptVideoStillCachesAsksAndThenDropsTheKeep)
{
    serveVideo(150);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }, 20000));
    player->saveMV(0);
    EXPECT_EQ(player->toastLabel()->text(), QStringLiteral("mv已添加到缓存队列"));
    player->returnToMain();
    ASSERT_TRUE(player->dialog());
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("mv正在缓存中，退出将会取消mv缓存"));
    EXPECT_EQ(HDMovieViewController::presented(), player);
    EXPECT_FALSE(player->isPlaying());

    player->doDelectAlertViewCancelBtn(nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return player->isPlaying(); }, 5000));
    EXPECT_EQ(HDMovieViewController::presented(), player);

    player->returnToMain();
    player->doDelectAlertViewOkBtn(nullptr);
    EXPECT_FALSE(HDMovieViewController::presented());
    EXPECT_FALSE(g_isplaymv);
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 0);
    EXPECT_FALSE(QFile::exists(MXCommonTools::MVFilePath(videoHash)));
}

// Keeping a video that finished caching moves the file into the MV folder and the store; the kept
// video then plays from the file with no network and no tracker request.
TEST_F(MVScreenTest, AKeptVideoIsStoredAndPlaysAgainWithoutNetwork)
{
    int notices = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("mv_cache_change"), this,
                                                               [&](const QString&, const QVariantMap&) { ++notices; });
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }, 20000));
    player->saveMV(0);
    ASSERT_TRUE(processEventsUntil([&] { return player->isSave(); }, 20000));
    EXPECT_EQ(player->toastLabel()->text(), QStringLiteral("mv已缓存"));
    EXPECT_EQ(notices, 1);
    const QList<MVList> kept = MVPersistence::shareInstance()->allMVItems();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.front().hash, QLatin1String(kHash));
    EXPECT_EQ(kept.front().mvHash, videoHash);
    QFile file(MXCommonTools::MVFilePath(videoHash));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == video);
    player->returnToMain();
    player.reset();
    platform::NotificationCenter::defaultCenter()->removeObserver(this);

    env->connected = false;
    const int asked = trackerRequests();
    auto again = HDMovieViewController::present(kept.front(), QStringLiteral("已缓存"));
    ASSERT_TRUE(processEventsUntil([&] { return again->framesShown() >= 1; }, 20000));
    EXPECT_TRUE(again->isLocal());
    EXPECT_FALSE(again->cacheButton()->isUserInteractionEnabled());
    EXPECT_EQ(trackerRequests(), asked);
}

// Without network and without a kept copy the player says so and leaves on OK.
TEST_F(MVScreenTest, NoNetworkAndNoKeptCopyShowsTheNoticeAndOkLeaves)
{
    env->connected = false;
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->dialog() != nullptr; }, 5000));
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("检测到处于无网络状态，无法播放在线mv"));
    EXPECT_TRUE(player->dialog()->CancelButton()->isHidden());
    EXPECT_EQ(trackerRequests(), 0);
    player->doDelectAlertViewOkBtn(nullptr);
    EXPECT_FALSE(HDMovieViewController::presented());
}
