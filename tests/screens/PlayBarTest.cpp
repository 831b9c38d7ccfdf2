#include "NowPlayingFixture.h"

#include "platform/ManualClock.h"
#include "platform/VolumeSink.h"
#include "playback/EnginePlayControl.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayFlags.h"
#include "playback/PlayManager.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayState.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarHost.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlaySlider.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QFile>
#include <QPainter>
#include <QScopeGuard>

#include <functional>

namespace {

void post(const QString& name, const QVariantMap& info = {})
{
    platform::NotificationCenter::defaultCenter()->post(name, info);
}

} // namespace

using PlayBar = NowPlayingTest;

TEST_F(PlayBar, ShowsTitleTimesAndEmptyLook)
{
    PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
    EXPECT_EQ(bar.musicTitle()->text(), QStringLiteral("Mubix音乐"));
    EXPECT_EQ(bar.bufferMessage()->text(), QStringLiteral("聆听好音乐"));
    EXPECT_TRUE(bar.playTime()->isHidden());

    // As while an online song plays: the positions are the stream's.
    musicplayengine::CreateSingleton()->setPlayOnline(true);
    musicplayengine::CreateSingleton()->setMusicDuration(3725);
    post(QStringLiteral("show_current_song_title"),
         {{QStringLiteral("object"), QStringLiteral("Demo Band - Demo Tone 2")}});
    post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), 3725.0}});
    EXPECT_EQ(bar.musicTitle()->text(), QStringLiteral("Demo Band - Demo Tone 2"));
    EXPECT_EQ(bar.curTime()->text(), QStringLiteral("62:05"));
    EXPECT_EQ(bar.musicTime()->text(), QStringLiteral("/62:05"));
    EXPECT_FALSE(bar.playTime()->isHidden());
    post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), 65.0}});
    EXPECT_EQ(bar.curTime()->text(), QStringLiteral("01:05"));
    EXPECT_NEAR(bar.progressSlider()->value(), 65.0 / 3725, 1e-6);
    post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), -3.0}});
    EXPECT_EQ(bar.curTime()->text(), QStringLiteral("01:05")) << "a negative position is dropped";
    post(QStringLiteral("slider_value_change"), {{QStringLiteral("object"), 600.0}});
    EXPECT_EQ(bar.curTime()->text(), QStringLiteral("10:00"));
    // The length shows beside every position but 0 itself.
    const struct {
        double position;
        const char* elapsed;
        const char* length;
    } times[] = {{0.0, "00:00", "/00:00"}, {0.4, "00:00", "/62:05"}, {65.0, "01:05", "/62:05"}};
    for (const auto& t : times) {
        post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), t.position}});
        EXPECT_EQ(bar.curTime()->text(), QString::fromLatin1(t.elapsed)) << t.position;
        EXPECT_EQ(bar.musicTime()->text(), QString::fromLatin1(t.length)) << t.position;
    }
    ASSERT_TRUE(ui::Renderer::savePng(&bar, output(QStringLiteral("PlayBarViewHD.png"))));

    post(QStringLiteral("show_music_title"));
    EXPECT_EQ(bar.musicTitle()->text(), QStringLiteral("Mubix音乐"));
    EXPECT_EQ(bar.bufferMessage()->text(), QStringLiteral("聆听好音乐"));
    EXPECT_TRUE(bar.playTime()->isHidden());
}

// A position moves the slider only while a player holds the song: the stream of an online song,
// or the local player with a song loaded. Before anything was loaded it is no song's position and
// the bar keeps its look; the times follow it all the same.
TEST_F(PlayBar, TheSliderMovesOnlyWhileAPlayerHoldsTheSong)
{
    const auto engine = musicplayengine::CreateSingleton();
    EnginePlayControl::install();
    const auto uninstall = qScopeGuard([] {
        EnginePlayControl::uninstall();
        LocalPlayback::reset();
    });
    const QString folder = fileengine::GetDocumentPath() + QStringLiteral("/mxmusic");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/local.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToneFiles::mp3(30));
    file.close();
    const struct {
        const char* holder;
        std::function<void()> load;
        bool moves;
    } cases[] = {
        {"nothing loaded", [] {}, false},
        {"an online song", [&] { engine->setPlayOnline(true); }, true},
        {"a local song, paused",
         [&] {
             engine->setPlayOnline(false);
             auto song = std::make_shared<SongInfo>();
             song->setFileName(QStringLiteral("local"));
             song->setMusictitle(QStringLiteral("local"));
             song->setSongURL(file.fileName());
             song->setStoreType(2);
             engine->prePlay(song, false);
             // Started once the start is announced: the start plays the player on as it announces.
             ASSERT_TRUE(processEventsUntil(
                 [&] { return engine->isPlaying() && engine->playManager()->curPlayState() == PlayStatePlaying; },
                 15000));
             // Paused, the song posts no position of its own.
             engine->pauseAudio();
             ASSERT_TRUE(processEventsUntil([&] { return !engine->isPlaying(); }));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        c.load();
        engine->setMusicDuration(100);
        PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
        post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), 25.0}});
        EXPECT_EQ(bar.progressSlider()->value(), c.moves ? 0.25f : 0.0f);
        EXPECT_EQ(bar.playTime()->isHidden(), !c.moves);
        EXPECT_EQ(bar.curTime()->text(), QStringLiteral("00:25"));
    }
}

// A paused song moved back to its start, by a drag of the bar to its left end or by the remote
// control's Stop (the engine's seek to 0), shows 00:00 for the position and for the length. The
// position is posted only while the song plays, once a second: the bar shows one past 0 before
// the song is paused, and nothing posted after the pause takes it back.
TEST_F(PlayBar, APausedSongMovedToItsStartShowsZeroTimes)
{
    serveEightSecondSong(service);
    PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
    const auto engine = musicplayengine::CreateSingleton();
    struct Road {
        const char* by;
        std::function<void()> toStart;
    };
    const Road roads[] = {
        {"the bar dragged to its start",
         [&] {
             bar.progressSlider()->setValue(0);
             bar.progressSlider()->sendActionsForControlEvents(ui::Control::TouchUpInside);
         }},
        {"the remote control's Stop", [&] { engine->setAudioCurTime(0, false); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.by);
        const SongInfoPtr song = demoSong(8);
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
        queue->addSong(song);
        queue->setCurPlayIndex(0);
        engine->prePlay(song, true);
        ASSERT_TRUE(processEventsUntil(
            [&] {
                return bar.curTime()->text() != QStringLiteral("00:00")
                    && engine->curReceiveLength() == engine->fileLength();
            },
            15000));
        engine->pauseAudio();
        ASSERT_TRUE(processEventsUntil([&] { return engine->state() == musicplayengine::AS_PAUSED; }));
        processEventsUntil([] { return false; }, 100);
        EXPECT_NE(bar.curTime()->text(), QStringLiteral("00:00"));
        EXPECT_EQ(bar.musicTime()->text(), QStringLiteral("/00:08"));

        road.toStart();
        EXPECT_TRUE(processEventsUntil([&] { return bar.curTime()->text() == QStringLiteral("00:00"); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.musicTime()->text(), QStringLiteral("/00:00"));
        EXPECT_EQ(bar.progressSlider()->value(), 0);
        engine->stopAudio();
    }
}

// A stream that fails while it buffers: the bar stops saying that it buffers and tells why.
TEST_F(PlayBar, AFailedStreamShowsTheEnginesFailure)
{
    PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
    post(QStringLiteral("PALY_STATE"), {{QStringLiteral("CurState"), 16}, {QStringLiteral("PreState"), 21}});
    ASSERT_TRUE(processEventsUntil([&] { return !bar.buffer()->isHidden(); }));
    EXPECT_EQ(bar.bufferMessage()->text(), QStringLiteral("正在缓冲"));
    // As the stream reader does when the service answers with an error: failure 7, state 17.
    musicplayengine::CreateSingleton()->failWithErrorCode(musicplayengine::AS_AUDIO_DATA_NOT_FOUND);
    EXPECT_TRUE(
        processEventsUntil([&] { return bar.bufferMessage()->text() == QStringLiteral("No audio data found."); }));
    EXPECT_FALSE(bar.buffer()->isHidden());
    EXPECT_TRUE(bar.playTime()->isHidden());
    EXPECT_FALSE(bar.playOrPause()->isSelected());
    ASSERT_TRUE(ui::Renderer::savePng(&bar, output(QStringLiteral("PlayBarViewHD-failed.png"))));
}

// A song whose address the tracker does not give is never streamed: the bar says that it failed,
// as it does for a stream that fails, instead of sitting at 00:00 until the queue moves on.
TEST_F(PlayBar, ASongWithoutAnAddressShowsTheFailure)
{
    struct Case {
        const char* name;
        FakeService::Reply reply;
    };
    const Case cases[] = {
        {"not JSON", FakeService::Reply::text(QByteArray("{\"status\":1,\"url\":\"\x00\xff<", 17))},
        {"refused", FakeService::Reply::json(R"({"status":0,"url":""})")},
        {"server error", FakeService::Reply::text("busy", 500)},
    };
    PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.route("GET", QStringLiteral("/i/"), c.reply);
        post(QStringLiteral("PALY_STATE"), {{QStringLiteral("CurState"), 16}, {QStringLiteral("PreState"), 21}});
        ASSERT_TRUE(processEventsUntil([&] { return bar.bufferMessage()->text() == QStringLiteral("正在缓冲"); }));
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QStringLiteral("Demo Tone %1").arg(++n));
        song->setMusictitle(QStringLiteral("Demo Band - Demo Tone %1").arg(n));
        song->setStrFileHash(QStringLiteral("0123456789abcdef0123456789abcde%1").arg(n));
        song->setStoreType(1);
        musicplayengine::CreateSingleton()->prePlay(song, true);
        EXPECT_TRUE(processEventsUntil(
            [&] { return bar.bufferMessage()->text() == QStringLiteral("Network connection failed"); }));
        EXPECT_FALSE(bar.buffer()->isHidden());
        EXPECT_TRUE(bar.playTime()->isHidden());
        EXPECT_FALSE(bar.playOrPause()->isSelected());
    }
    EXPECT_EQ(service.requestCount(QStringLiteral("/i/")), 3);
}

TEST_F(PlayBar, TheModeButtonCyclesEveryBarAndIsStored)
{
    ConfigProtocol::setPlayMode(0);
    PlayBarViewHD root(QRectF(0, 0, 1024, 95));
    PlayBarViewHD own(QRectF(0, 0, 1024, 95));
    for (int expected : {1, 2, 0}) {
        root.playmode()->sendActionsForControlEvents(ui::Control::TouchUpInside);
        EXPECT_EQ(root.modeIndex(), expected);
        EXPECT_EQ(own.modeIndex(), expected) << "both bars follow";
        EXPECT_EQ(ConfigProtocol::playMode(), expected);
        EXPECT_EQ(musicplayengine::CreateSingleton()->playMode(), expected);
    }
    g_playListType = PlayListRadio;
    root.playmode()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    EXPECT_EQ(root.modeIndex(), 0) << "a radio station keeps its mode";
    g_playListType = 0;
    post(QStringLiteral("play_mode_disable"));
    EXPECT_FALSE(root.playmode()->isEnabled());
    post(QStringLiteral("play_mode_enable"));
    EXPECT_TRUE(root.playmode()->isEnabled());
}

TEST_F(PlayBar, SingerPictureFramesAndScaling)
{
    PlayBarViewHD bar(QRectF(0, 0, 768, 95));
    bar.layoutPortrait();
    EXPECT_EQ(bar.singerImageShow()->frame(), QRectF(20, 2, 91, 91));
    bar.setPlaybarSingerImage(QImage(10, 10, QImage::Format_RGB32));
    EXPECT_EQ(bar.singerImageShow()->frame(), QRectF(30.4, 12.4, 70, 70));
    bar.layoutLansape();
    EXPECT_EQ(bar.singerImageShow()->frame(), QRectF(33.6, 12.4, 70, 70));

    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(QRect(0, 0, 100, 200), Qt::blue); // cut off by the centring
    const QImage scaled = PlayBarViewHD::imageWithImage(wide, QSize(200, 200));
    EXPECT_EQ(scaled.size(), QSize(200, 200));
    EXPECT_EQ(scaled.pixelColor(2, 100), QColor(Qt::red));
}

// A singer's picture shows as a 70-point circle within the round ring: the corners of its square
// show the ring's ground, not the picture.
TEST_F(PlayBar, TheSingerPictureIsACircleInTheRing)
{
    auto* bar = new PlayBarViewHD(QRectF(0, 0, 1024, 95));
    window->rootView()->addSubview(bar);
    bar->layoutLansape();
    QImage green(200, 200, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    bar->setPlaybarSingerImage(green);
    const QRectF picture = bar->singerImageShow()->frame();
    ASSERT_EQ(picture, QRectF(33.6, 12.4, 70, 70));
    const QImage image = window->renderImage();
    ASSERT_TRUE(image.save(output(QStringLiteral("PlayBarSingerCircle.png"))));
    const auto isGreen = [&](qreal x, qreal y) {
        return image.pixelColor(QPoint(int(x), int(y))) == QColor(0, 255, 0);
    };
    EXPECT_TRUE(isGreen(picture.center().x(), picture.center().y()));
    EXPECT_TRUE(isGreen(picture.center().x(), picture.top() + 3));
    EXPECT_FALSE(isGreen(picture.left() + 3, picture.top() + 3));
    EXPECT_FALSE(isGreen(picture.right() - 3, picture.bottom() - 3));
    delete bar;
}

TEST_F(PlayBar, TheStepButtonsRestForASecond)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    {
        PlayBarViewHD bar(QRectF(0, 0, 1024, 95));
        bar.barClicked(PlayBarViewHD::NextTag);
        EXPECT_FALSE(bar.nextBtn()->isUserInteractionEnabled());
        clock->advance(999);
        EXPECT_FALSE(bar.nextBtn()->isUserInteractionEnabled());
        clock->advance(1);
        EXPECT_TRUE(bar.nextBtn()->isUserInteractionEnabled());
    }
    platform::Clock::setInstance(nullptr);
}

TEST_F(PlayBar, TheScreensLookTurnsSimpleAfterFiveSeconds)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    {
        MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
        EXPECT_FALSE(screen.simplify());
        clock->advance(4999);
        EXPECT_FALSE(screen.simplify());
        screen.setSimplify(false); // a touch on a control restarts the count
        clock->advance(4999);
        EXPECT_FALSE(screen.simplify());
        clock->advance(1);
        EXPECT_TRUE(screen.simplify());
        clock->advance(300);
        EXPECT_EQ(screen.bottomView()->frame().y(), 768) << "the bar leaves by the bottom edge";
        EXPECT_EQ(screen.lyricTwoView()->frame().y() + 100, 768 - 35);
        EXPECT_EQ(screen.topIconView()->alpha(), 0);
        screen.setSimplify(false);
        clock->advance(300);
        EXPECT_EQ(screen.lyricTwoView()->frame().y() + 100, 768 - 130);
    }
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
}

// A song queued to play later makes the queue button swell to 1.6 and come back, 0.3 s each way.
TEST_F(PlayBar, QueueingASongPulsesTheQueueButton)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    {
        ui::View root(QRectF(0, 0, 1024, 768));
        auto* area = new ui::View(QRectF(0, 673, 1024, 95));
        root.addSubview(area);
        PlayBarViewHD* bar = PlayBarHost::attach(area, &root);
        post(QStringLiteral("showAnimation"));
        QCoreApplication::processEvents();
        auto scale = [bar] { return bar->playListBtn()->transform().m11(); };
        clock->advance(150);
        EXPECT_GT(scale(), 1.05);
        EXPECT_LT(scale(), 1.55);
        clock->advance(150);
        EXPECT_NEAR(scale(), 1.6, 0.01);
        clock->advance(20);
        EXPECT_LT(scale(), 1.6);
        clock->advance(300);
        EXPECT_NEAR(scale(), 1.0, 0.01);
        EXPECT_TRUE(bar->playListBtn()->affineTransform().isIdentity());
    }
    platform::Clock::setInstance(nullptr);
}

// Whoever sets the volume (a client of the session bus, the stored volume of the last run, or
// the other bar's slider), every bar's slider shows it.
TEST_F(PlayBar, TheVolumeSlidersFollowTheVolumeWhoeverSetsIt)
{
    PlayBarViewHD root(QRectF(0, 0, 1024, 95));
    PlayBarViewHD own(QRectF(0, 0, 1024, 95));
    platform::VolumeSink::setVolume(0.8);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(root.voiceSlider()->value(), 0.8f);
    EXPECT_FLOAT_EQ(own.voiceSlider()->value(), 0.8f);

    root.voiceSlider()->setValue(0.3f);
    root.voiceSlider()->sendActionsForControlEvents(ui::Control::ValueChanged);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(platform::VolumeSink::volume(), double(0.3f));
    EXPECT_FLOAT_EQ(own.voiceSlider()->value(), 0.3f) << "the other bar follows";
    platform::VolumeSink::setVolume(1.0);
}
