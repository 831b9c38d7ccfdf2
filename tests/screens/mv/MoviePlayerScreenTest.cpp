#include "MVScreenFixture.h"

#include "commonview/ActivityIndicatorView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/NavigationBar.h"
#include "commonview/RootScreen.h"
#include "foundation/MXCommonTools.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteControlCenter.h"
#include "platform/VolumeSink.h"
#include "playback/BackPlayRegisView.h"
#include "screens/mv/MVAddressResolver.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlaySlider.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "../ShownTips.h"
#include "support/MonitorSink.h"
#include "support/FileSizeLimit.h"
#include "support/OffMain.h"
#include "support/WindowTap.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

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
// pictures and sound come out, and leaving closes the player and gives the flags back. The player
// stands only in landscape: the window turned upright meanwhile turns the screen once it closed.
TEST_F(MVScreenTest, AnOnlineVideoPlaysThroughTheProxyWithPicturesAndSound)
{
    window->setShouldAutorotate(&MubixHDRootViewController::shouldAutorotate);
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
    window->resize(600, 800);
    QApplication::processEvents();
    EXPECT_FALSE(window->isPortrait()) << "turned under the player";

    player->returnToMain();
    EXPECT_FALSE(g_isplaymv);
    EXPECT_FALSE(g_isEnter);
    EXPECT_FALSE(HDMovieViewController::presented());
    EXPECT_TRUE(window->isPortrait()) << "still in landscape after the player closed";
}

// The player fills the frame it is in: opened in a window taller than wide it is laid out upright,
// and it follows the window's turns. Every control and the end screen's buttons lie on the screen,
// the buttons side by side; the bottom bar keeps to the bottom edge and the picture spans the
// width.
TEST_F(MVScreenTest, ThePlayerIsLaidOutForTheShapeOfTheWindow)
{
    window->resize(600, 800);
    QApplication::processEvents();
    ASSERT_TRUE(window->isPortrait());
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    player->endScreen()->setHidden(false);
    const auto expectLaidOutFor = [&](const QSizeF& size) {
        SCOPED_TRACE(size.width());
        ui::View* screen = player->view();
        EXPECT_EQ(screen->size(), size);
        const QRectF whole(QPointF(0, 0), size);
        QList<QRectF> endButtons;
        QList<ui::View*> views{screen};
        while (!views.isEmpty()) {
            ui::View* v = views.takeFirst();
            views << v->subviews();
            if (!qobject_cast<ui::Control*>(v) || v->isHidden())
                continue;
            const QRectF at = v->convertRect(v->bounds(), screen);
            EXPECT_TRUE(whole.contains(at)) << v->metaObject()->className() << " at " << at.x() << ", " << at.y();
            if (v->superview() == player->endScreen())
                endButtons << at;
        }
        // Side by side, touching at most as closely as the landscape layout has them (a sixth of
        // 1024 pt apart, 175 pt wide).
        ASSERT_EQ(endButtons.size(), 3);
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(endButtons[i].intersected(endButtons[i + 1]).width(), 175 - 1024 / 6.0 + 0.01) << i;
        const QRectF bar = player->voiceSlider()->superview()->convertRect(player->voiceSlider()->superview()->bounds(), screen);
        EXPECT_EQ(bar.bottom(), size.height() - 20);
        EXPECT_EQ(bar.width(), size.width());
        EXPECT_EQ(player->movieView()->width(), size.width());
    };
    expectLaidOutFor(QSizeF(768, 1024));
    ASSERT_TRUE(window->savePng(output(QStringLiteral("MVPlayerUpright.png"))));
    window->resize(800, 600);
    QApplication::processEvents();
    ASSERT_FALSE(window->isPortrait());
    expectLaidOutFor(QSizeF(1024, 768));
    // Turned, the controls are where they were built for this shape.
    EXPECT_EQ(player->cacheButton()->frame(), QRectF(1024 - 104, 0, 104, 45));
    EXPECT_EQ(player->voiceSlider()->frame(), QRectF(1024 - 138, 34, 108, 27));
    EXPECT_EQ(player->endSaveButton()->frame().center(), QPointF(2 * 1024 / 3.0, 768 / 2));
}

// Keeping while the proxy still caches, then leaving: the dialog asks; Cancel plays on; OK drops
// the keep request and leaves, keeping nothing.
TEST_F(MVScreenTest, LeavingWhileAKeptVideoStillCachesAsksAndThenDropsTheKeep)
{
    serveVideo(150);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    // Back from the background the player takes the keys again.
    player->keyCatcher()->resignFirstResponder();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("app_enter_foreground"));
    EXPECT_TRUE(player->keyCatcher()->isFirstResponder());
    player->saveMV(0);
    EXPECT_EQ(player->toastLabel()->text(), QStringLiteral("mv已添加到缓存队列"));
    player->returnToMain();
    ASSERT_TRUE(player->dialog());
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("mv正在缓存中，退出将会取消mv缓存"));
    EXPECT_EQ(HDMovieViewController::presented(), player);
    EXPECT_FALSE(player->isPlaying());

    player->doDelectAlertViewCancelBtn(nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return player->isPlaying(); }));
    EXPECT_EQ(HDMovieViewController::presented(), player);

    player->returnToMain();
    player->doDelectAlertViewOkBtn(nullptr);
    EXPECT_FALSE(HDMovieViewController::presented());
    EXPECT_FALSE(g_isplaymv);
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 0);
    EXPECT_FALSE(QFile::exists(MXCommonTools::MVFilePath(videoHash)));
}

// A video whose origin never sends its last bytes is never whole, however close it comes: neither
// keep button (on the bar, or on the end screen, which then leaves) may keep the short file or
// say it was kept; leaving asks, as for any video still caching.
TEST_F(MVScreenTest, AVideoShortOfItsLastBytesIsNeitherKeptNorSaidToBe)
{
    const qint64 withheld = 100;
    service.route("GET", "/v.mp4", [this, withheld](const FakeService::Request& r) {
        qint64 from = 0;
        const QString range = r.headers.value(QStringLiteral("range"));
        if (range.startsWith(QLatin1String("bytes=")))
            from = range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong();
        FakeService::Reply reply;
        reply.contentType = "video/mp4";
        reply.body = video.mid(from);
        if (from > 0) {
            reply.status = 206;
            reply.headers.insert(
                "Content-Range",
                QStringLiteral("bytes %1-%2/%3").arg(from).arg(video.size() - 1).arg(video.size()).toLatin1());
        }
        reply.dropAfter = qMax<qint64>(0, video.size() - withheld - from);
        return reply;
    });
    for (const int tag : {0, 1}) {
        SCOPED_TRACE(tag ? "end screen" : "bar");
        auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
        ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
        ASSERT_TRUE(processEventsUntil(
            [&] {
                return MVProxyServer::GetDownloadProgressForMvHash(videoHash) * video.size() >= video.size() - withheld;
            },
            20000));
        player->saveMV(tag);
        processEventsUntil([&] { return player->isSave(); }, 2500);
        EXPECT_FALSE(player->isSave());
        EXPECT_FALSE(QFile::exists(MXCommonTools::MVFilePath(videoHash)));
        EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 0);
        EXPECT_NE(player->toastLabel()->text(), QStringLiteral("mv已缓存"));
        player->returnToMain();
        ASSERT_TRUE(player->dialog());
        EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("mv正在缓存中，退出将会取消mv缓存"));
        player->doDelectAlertViewOkBtn(nullptr);
        EXPECT_FALSE(HDMovieViewController::presented());
    }
}

// Keeping a video that finished caching moves the file into the MV folder and the store; the kept
// video then plays from the file with no network and no tracker request.
TEST_F(MVScreenTest, AKeptVideoIsStoredAndPlaysAgainWithoutNetwork)
{
    int notices = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("mv_cache_change"), this,
                                                               [&](const QString&, const QVariantMap&) { ++notices; });
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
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
    ASSERT_TRUE(processEventsUntil([&] { return again->framesShown() >= 1; }));
    EXPECT_TRUE(again->isLocal());
    EXPECT_FALSE(again->cacheButton()->isUserInteractionEnabled());
    EXPECT_EQ(trackerRequests(), asked);
}

// Without network and without a kept copy the player says so and leaves on OK.
TEST_F(MVScreenTest, NoNetworkAndNoKeptCopyShowsTheNoticeAndOkLeaves)
{
    env->connected = false;
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->dialog() != nullptr; }));
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("检测到处于无网络状态，无法播放在线mv"));
    EXPECT_TRUE(player->dialog()->CancelButton()->isHidden());
    EXPECT_EQ(trackerRequests(), 0);
    player->doDelectAlertViewOkBtn(nullptr);
    EXPECT_FALSE(HDMovieViewController::presented());
}

// A tracker that gives no playable file (it fails, it is not reached, it answers nothing of use):
// the player says so rather than spin on, and OK leaves as it does without network.
TEST_F(MVScreenTest, ATrackerWithNoPlayableFileIsSaidAndOkLeaves)
{
    const QString path = QUrl(MVProtocol::TrackerMvUrlWithHashStr(QLatin1String(kHash))).path();
    FakeService::Reply unreachable;
    unreachable.closeUnanswered = true;
    const std::pair<const char*, FakeService::Reply> answers[] = {
        {"server error", FakeService::Reply::text("busy", 500)},
        {"unreachable", unreachable},
        {"no video", FakeService::Reply::json(R"({"status": 1, "mvdata": {}})")},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        service.route("GET", path, answer);
        auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
        ASSERT_TRUE(processEventsUntil([&] { return player->dialog() != nullptr; }, 10000));
        EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("获取mv播放地址失败，请稍后再试"));
        EXPECT_TRUE(player->dialog()->CancelButton()->isHidden());
        player->doDelectAlertViewOkBtn(nullptr);
        EXPECT_FALSE(HDMovieViewController::presented());
        EXPECT_FALSE(g_isplaymv);
    }
}

// A disk that fills while a video caches (a file-size limit stands in for it): the video plays on
// to its end, its sound whole, from its origin once the cache takes no more. The proxy then
// serves that video no more for the rest of the run, and the video opened again plays from its
// origin, uncached, instead of closing at once.
TEST_F(MVScreenTest, AVideoWhoseCacheTheDiskRefusesPlaysOnAndPlaysAgainFromItsOrigin)
{
    service.serveFile(QStringLiteral("/v.mp4"), video, "video/mp4");
    const QString origin = service.url(QStringLiteral("/v.mp4"));
    const auto proxyGivesUp = [&] {
        return MVProxyServer::getProxyURLForMV(origin, videoHash, qint32(video.size()), QString(),
                                               MXCommonTools::tempMVPath(videoHash),
                                               qint32(video.size() + MVAddressResolver::kFreeSpaceMargin))
            .isEmpty();
    };
    {
        FileSizeLimit full(96 * 1024);
        auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
        ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
        EXPECT_FALSE(player->isFromOrigin()) << "the proxy took the video at first";
        // The screen ends the video at its length in whole seconds, which may come before the
        // last of its sound: heard up to that length, the video played to its end.
        EXPECT_TRUE(processEventsUntil(
            [&] { return player->movieLength() > 0 && capture->seconds() + 0.05 >= player->movieLength(); }, 20000))
            << "the sound stopped at " << capture->seconds() << " s of " << player->movieLength();
        ASSERT_TRUE(processEventsUntil(proxyGivesUp)) << "the cache's failure was not seen";
        player->returnToMain();
        player.reset();
        settleWork();
    }
    auto again = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return again->framesShown() >= 1; }));
    EXPECT_EQ(HDMovieViewController::presented(), again);
    EXPECT_TRUE(again->isFromOrigin());
    EXPECT_TRUE(again->cacheButton()->isHidden()) << "a video that is not cached may not be kept";
}

// A video opened during start-up, before the proxy is bound: it waits for a bind under way and
// plays through the proxy; with no bind coming it plays straight from its origin.
TEST_F(MVScreenTest, AVideoOpenedBeforeTheProxyIsBoundStillPlays)
{
    MVProxyServer::unbind();
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1 && player->movieLength() > 0; }));
    EXPECT_FALSE(MVProxyServer::isBound());
    EXPECT_FALSE(QFile::exists(MXCommonTools::tempMVPath(videoHash))) << "nothing cached: the origin played";
    // Nothing is cached: no keeping is offered, and leaving gives no warning that caching stops.
    EXPECT_TRUE(player->isFromOrigin());
    EXPECT_TRUE(player->cacheButton()->isHidden());
    EXPECT_TRUE(player->endSaveButton()->isHidden());
    player->saveMV(0);
    player->updateOnMain();
    EXPECT_FALSE(player->toastView()) << player->toastLabel()->text().toStdString();
    EXPECT_TRUE(player->cacheProgress()->isHidden()) << player->cacheProgress()->text().toStdString();
    // The origin serves every part of the video: a seek is not held to a cached share.
    player->sliderValueChanged(2);
    EXPECT_EQ(player->positionLabel()->text(), QStringLiteral("00:02"));
    player->returnToMain();
    EXPECT_FALSE(player->dialog()) << "leaving warned of caching";
    EXPECT_FALSE(HDMovieViewController::presented());
    player.reset();
    settleWork();

    MVProxyServer::bindAtStartup();
    auto again = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return again->framesShown() >= 1; }));
    EXPECT_TRUE(MVProxyServer::isBound());
    EXPECT_GT(MVProxyServer::GetDownloadProgressForMvHash(videoHash), 0.0f) << "the proxy cached what it served";
    EXPECT_FALSE(again->isFromOrigin());
    EXPECT_FALSE(again->cacheButton()->isHidden()) << "a cached video may be kept";
}

// A video answer the player refuses (an error page, bytes of no video, an answer cut off at its
// head, every time it is asked): the spinner stops, the screen says so, and OK leaves.
TEST_F(MVScreenTest, AVideoAnswerThePlayerRefusesIsSaidAndOkLeaves)
{
    answerTracker();
    FakeService::Reply cut;
    cut.contentType = "video/mp4";
    cut.body = video;
    cut.dropAfter = 0;
    const std::pair<const char*, FakeService::Reply> answers[] = {
        {"not found", FakeService::Reply::text("no such video", 404)},
        {"garbage", FakeService::Reply::text(QByteArray(256 * 1024, '\x5a'))},
        {"cut at its head", cut},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        service.route("GET", "/v.mp4", answer);
        auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
        ASSERT_TRUE(processEventsUntil([&] { return player->dialog() != nullptr; }, 60000));
        EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("获取mv播放地址失败，请稍后再试"));
        EXPECT_TRUE(player->dialog()->CancelButton()->isHidden());
        EXPECT_FALSE(player->loadingSpinner()->isAnimating());
        EXPECT_EQ(player->framesShown(), 0);
        player->doDelectAlertViewOkBtn(nullptr);
        EXPECT_FALSE(HDMovieViewController::presented());
        EXPECT_FALSE(g_isplaymv);
    }
}

// An origin that stops every answer at the same byte, part of the way into the video: the part
// that came plays, then the screen says the video cannot be had, with OK to leave, instead of
// waiting on under its spinner; the part stays cached.
TEST_F(MVScreenTest, AVideoWhoseOriginStopsForGoodPartWaySaysSoOnceWhatCameHasPlayed)
{
    FakeService::Reply reply;
    reply.contentType = "video/mp4";
    reply.headers.insert("Accept-Ranges", "bytes");
    reply.body = video;
    reply.dropAfter = video.size() / 2;
    service.route(QStringLiteral("GET"), QStringLiteral("/v.mp4"), reply);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return player->dialog() != nullptr; }, 120000));
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("获取mv播放地址失败，请稍后再试"));
    EXPECT_TRUE(player->dialog()->CancelButton()->isHidden());
    EXPECT_FALSE(player->loadingSpinner()->isAnimating());
    EXPECT_GT(capture->seconds(), 0.5) << "what came did not play";
    player->doDelectAlertViewOkBtn(nullptr);
    EXPECT_FALSE(HDMovieViewController::presented());
    EXPECT_TRUE(QFile::exists(MXCommonTools::tempMVPath(videoHash) + QStringLiteral(".info")));
}

namespace {

void sendMouse(ui::Window* window, QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
{
    const QPointF at = window->mapFromScene(scenePos);
    QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(window->viewport(), &event);
}

// A finger's tap at the middle of a view, through the window.
void tapOn(ui::Window* window, ui::View* view)
{
    tapInWindow(*window, view->convertPoint(view->bounds().center(), nullptr));
}

void pressKey(ui::Window* window, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window->scene(), &event);
}

} // namespace

// While the video loads its controls show (the return button among them): a tap keeps them for
// 5 s, a second tap hides them at once. Once ready they show and hide 3 s later.
TEST_F(MVScreenTest, ATapWhileLoadingKeepsTheControlsForFiveSeconds)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    std::promise<void> answer;
    answerTracker(answer.get_future().share());
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ui::View* controls = player->playerView();
    const auto tapPicture = [&] { tapInWindow(*window, QPointF(512, 256)); };
    ASSERT_FALSE(controls->isHidden());
    tapPicture();
    EXPECT_FALSE(controls->isHidden()) << "the tap while loading hid the controls";
    clock->advance(4900);
    EXPECT_FALSE(controls->isHidden());
    clock->advance(100);
    EXPECT_TRUE(controls->isHidden()) << "5 s after the tap";
    tapPicture();
    EXPECT_FALSE(controls->isHidden());
    tapPicture();
    EXPECT_TRUE(controls->isHidden()) << "a tap on shown controls hides them";
    EXPECT_EQ(player->framesShown(), 0) << "the video became ready before the taps were done";
    answer.set_value();

    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    EXPECT_FALSE(controls->isHidden()) << "shown when the video is ready";
    clock->advance(3000);
    EXPECT_TRUE(controls->isHidden());
    player->returnToMain();
    player.reset();
    platform::Clock::setInstance(nullptr);
}

// An end the user did not ask for (the movie player stopped under the screen) leaves the screen
// open and clears the controls' hide state: the hide pending since the video became ready does
// nothing, and the next tap shows the controls for 5 s instead of hiding them.
TEST_F(MVScreenTest, AnEndNotAskedForKeepsTheControlsUntilATap)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    ui::View* controls = player->playerView();
    ASSERT_FALSE(controls->isHidden());
    player->moviePlayer()->stop();
    EXPECT_EQ(HDMovieViewController::presented(), player) << "the screen stays open";
    clock->advance(3000);
    EXPECT_FALSE(controls->isHidden()) << "the hide pending before the end";
    tapInWindow(*window, QPointF(512, 256)); // on the picture
    EXPECT_FALSE(controls->isHidden()) << "a tap after the end shows the controls";
    clock->advance(5000);
    EXPECT_TRUE(controls->isHidden());
    player->returnToMain();
    player.reset();
    platform::Clock::setInstance(nullptr);
}

// Keeping a finished video from the end screen: the notice and its OK lie above the end screen
// however many ticks pass, the toast clears the three buttons, and OK leaves.
TEST_F(MVScreenTest, TheKeptNoticeOverTheEndScreenTakesItsOwnTap)
{
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->isEnd(); }, 30000));
    tapOn(window.get(), player->endSaveButton());
    ASSERT_TRUE(player->dialog());
    EXPECT_EQ(player->dialog()->MessageLabel()->text(), QStringLiteral("mv已缓存，请点击确定退出"));
    player->updateOnMain();
    player->updateOnMain();
    const QList<ui::View*> stack = player->view()->subviews();
    EXPECT_GT(stack.indexOf(player->dialog()->view()), stack.indexOf(player->endScreen()));
    EXPECT_GT(stack.indexOf(player->dialog()->view()), stack.indexOf(player->toastView()));
    EXPECT_GT(stack.indexOf(player->toastView()), stack.indexOf(player->endScreen()));
    for (ui::View* button : player->endScreen()->subviews()) {
        if (qobject_cast<ui::Button*>(button)) {
            EXPECT_FALSE(player->toastView()->frame().intersects(button->frame())) << button->frame().x();
        }
    }
    ASSERT_TRUE(window->savePng(output(QStringLiteral("MVPlayerKeptNotice.png"))));

    tapOn(window.get(), player->dialog()->OkButton());
    EXPECT_FALSE(HDMovieViewController::presented());
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 1);
}

// Escape answers the dialog shown (OK where it has no Cancel), and without one leaves.
TEST_F(MVScreenTest, EscapeAnswersTheDialogAndOtherwiseLeaves)
{
    env->connected = false;
    auto offline = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return offline->dialog() != nullptr; }));
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(HDMovieViewController::presented());

    env->connected = true;
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(HDMovieViewController::presented());
}

// Keys go to what lies on top: Escape over an alert laid on the playing video (a push message's
// question) closes the alert and leaves the video playing; the next Escape leaves the player.
TEST_F(MVScreenTest, EscapeClosesAnAlertOverThePlayerBeforeThePlayer)
{
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    QPointer<ui::AlertView> alert =
        new ui::AlertView(QStringLiteral("Mubix音乐"), QStringLiteral("新歌上架"), nullptr, QStringLiteral("关闭"),
                          {QStringLiteral("显示")});
    ASSERT_TRUE(alert->show());
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_EQ(HDMovieViewController::presented(), player) << "the video under the alert closed";
    EXPECT_TRUE(processEventsUntil([&] { return alert.isNull(); })) << "the alert stayed";
    EXPECT_TRUE(player->isPlaying());
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(HDMovieViewController::presented());
}

// The loading spinner turns until the video is ready; the volume slider shows and sets the
// output volume beside its speaker icon.
TEST_F(MVScreenTest, TheSpinnerTurnsWhileLoadingAndTheVolumeSliderSetsTheOutput)
{
    platform::VolumeSink::setVolume(0.5);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    EXPECT_TRUE(player->loadingSpinner()->isAnimating());
    EXPECT_EQ(player->loadingSpinner()->frame(), QRectF(1024 / 2 - 20, 768 / 2 + 40, 37, 37));
    EXPECT_EQ(player->speakerIcon()->frame(), QRectF(1024 - 172, 33, 30, 30));
    EXPECT_FALSE(player->speakerIcon()->isEnabled());
    EXPECT_EQ(player->voiceSlider()->frame(), QRectF(1024 - 138, 34, 108, 27));
    EXPECT_FLOAT_EQ(player->voiceSlider()->value(), 0.5f);
    ASSERT_TRUE(window->savePng(output(QStringLiteral("MVPlayerLoading.png"))));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    EXPECT_FALSE(player->loadingSpinner()->isAnimating());

    // A drag of the slider's thumb to its left end turns the sound down.
    ui::View* slider = player->voiceSlider();
    const QPointF from = slider->convertPoint(QPointF(slider->width() / 2, slider->height() / 2), nullptr);
    sendMouse(window.get(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(window.get(), QEvent::MouseMove, from - QPointF(30, 0), Qt::LeftButton);
    sendMouse(window.get(), QEvent::MouseMove, from - QPointF(200, 0), Qt::LeftButton);
    sendMouse(window.get(), QEvent::MouseButtonRelease, from - QPointF(200, 0), Qt::NoButton);
    EXPECT_LT(platform::VolumeSink::volume(), 0.05);

    // Whoever else sets the volume, the slider shows it: the music bar's slider, and a client of
    // the session bus or the desktop, whose call may come on another thread.
    PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
    bar.voiceSlider()->setValue(0.3f);
    bar.voiceSlider()->sendActionsForControlEvents(ui::Control::ValueChanged);
    EXPECT_TRUE(processEventsUntil([&] { return player->voiceSlider()->value() == 0.3f; }));
    offMain([] { platform::VolumeSink::setVolume(0.7); });
    EXPECT_TRUE(processEventsUntil([&] { return player->voiceSlider()->value() == 0.7f; }));
    EXPECT_DOUBLE_EQ(platform::VolumeSink::volume(), 0.7) << "following the volume does not set it again";
    platform::VolumeSink::setVolume(1.0);
}

// A video whose data stops coming: the spinner shows while its position stands still.
TEST_F(MVScreenTest, TheSpinnerShowsWhileTheVideoWaitsForData)
{
    serveVideo(2500);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }, 30000));
    EXPECT_TRUE(processEventsUntil([&] { return player->loadingSpinner()->isAnimating(); }, 30000));
}

// The player's access log counts the bytes it has read: a paused video whose count stands still
// is reported as stalled once for that count; playing on to a new count and pausing again
// reports once more. A video that waits for data while it plays is not reported.
TEST_F(MVScreenTest, AStallWhilePausedIsReportedOncePerByteCount)
{
    const MonitorSink monitor(service);
    serveVideo(250);
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }, 30000));
    EXPECT_EQ(monitor.states(44), "");

    player->playAndPause();
    ASSERT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isSuccess()) << "a pause by the button ends the play a success";
    ASSERT_TRUE(processEventsUntil([&] { return monitor.states(44) == "0"; }, 60000));
    const qint64 first = player->byteLastStatistic();
    EXPECT_GT(first, 0);
    EXPECT_EQ(player->statistics(), first);

    player->playAndPause();
    ASSERT_TRUE(processEventsUntil([&] { return player->statistics() > first; }, 30000));
    EXPECT_EQ(monitor.states(44), "0") << "one report for the count it stood at";
    ASSERT_TRUE(player->isPlaying());
    player->playAndPause();
    ASSERT_TRUE(processEventsUntil([&] { return monitor.states(44) == "00"; }, 60000));
    EXPECT_GT(player->byteLastStatistic(), first);
}

// Media keys and MPRIS reach the player while it shows, even when the music's handler asks for
// them, and go back to the music after; the window going out of sight pauses the video.
TEST_F(MVScreenTest, RemoteControlAndTheBackgroundDriveThePlayer)
{
    using RC = platform::RemoteControlCenter;
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1 && player->isPlaying(); }, 20000));
    const auto center = RC::defaultCenter();
    center->receive(RC::Pause);
    EXPECT_FALSE(player->isPlaying());
    center->receive(RC::Stop); // the player has no stop: it plays
    EXPECT_TRUE(player->isPlaying());
    center->receive(RC::TogglePlayPause);
    EXPECT_FALSE(player->isPlaying());
    center->receive(RC::TogglePlayPause);
    EXPECT_TRUE(player->isPlaying());
    center->receive(RC::NextTrack);
    EXPECT_TRUE(player->isPlaying());
    // The music's handler, asked to take the events while the player shows, stays away.
    BackPlayRegisView::initBackPlay();
    center->receive(RC::Pause);
    EXPECT_FALSE(player->isPlaying());
    center->receive(RC::TogglePlayPause);
    EXPECT_TRUE(player->isPlaying());

    // A click into another window takes the activation, not the video.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(player->isPlaying());
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    window->showMinimized();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->moviePlayer()->state(), MoviePlayer::State::Paused);
    window->showNormal();
    EXPECT_FALSE(player->isPlaying()); // it stays paused until the user plays it

    // Leaving hands the events back to the music's handler.
    player->returnToMain();
    EXPECT_TRUE(center->hasReceiver());
}

// The player is presented over the root screen, not laid inside its view: an import's sheet laid
// on the root screen while a video plays stays beneath the player, whose picture takes the taps
// (a tap on the shown controls hides them).
TEST_F(MVScreenTest, AnImportSheetOnTheRootScreenLiesBeneathThePlayer)
{
    auto* rootScreen = new ui::View(window->rootView()->bounds());
    window->rootView()->addSubview(rootScreen);
    RootScreen::setViewSource([rootScreen] { return rootScreen; });
    auto player = HDMovieViewController::present(item(), QStringLiteral("华语"));
    ASSERT_TRUE(processEventsUntil([&] { return player->framesShown() >= 1; }));
    ui::View* controls = player->playerView();
    ASSERT_FALSE(controls->isHidden());
    HDaddMusicData* worker = HDaddMusicData::getHDaddMusicDataInstance();
    worker->showTipsForIpodListSyIng();
    ASSERT_EQ(addWorkerTip(), QStringLiteral("iPod同步中，请稍候..."));
    tapInWindow(*window, QPointF(512, 256));
    EXPECT_TRUE(controls->isHidden()) << "the tap on the picture went to the import's sheet";
    player->returnToMain();
    EXPECT_TRUE(rootScreen->isVisible()) << "the root screen stays unpainted after the player left";
    worker->removeTipViewOnController();
    RootScreen::setViewSource({});
    player.reset();
}

// The origin takes the length probe's request and never answers: the player's end (leaving it,
// or the quit letting it go) ends the probe at once instead of after its 15 s read time-out.
TEST_F(MVScreenTest, ThePlayersEndStopsALengthProbeThatTheOriginHoldsUp)
{
    FakeService::Reply hang;
    hang.hang = true;
    service.route(QStringLiteral("GET"), QStringLiteral("/v.mp4"), hang);
    const std::weak_ptr<HDMovieViewController> shown = HDMovieViewController::present(item(), QStringLiteral("搜索"));
    ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(QStringLiteral("/v.mp4")) > 0; }, 10000));
    const auto began = std::chrono::steady_clock::now();
    HDMovieViewController::dismissPresented();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(shown.expired());
    EXPECT_LT(took, std::chrono::seconds(5)) << "the player's end waited for the probe's read time-out";
    EXPECT_FALSE(g_isplaymv);
    EXPECT_FALSE(g_isEnter) << "the root screen would never turn again";
}
