#include "NowPlayingFixture.h"
#include "screens/local/LibraryHold.h"
#include "support/MonitorSink.h"

#include "commonview/TiledImageView.h"
#include "foundation/MXCommonTools.h"
#include "library/AppSongLists.h"
#include "library/LibraryFlags.h"
#include "library/MusicInfo.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "platform/IdleTimer.h"
#include "platform/MainThread.h"
#include "platform/ManualClock.h"
#include "playback/MyFavorPlayList.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayState.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayListViewHD.h"
#include "screens/nowplaying/PlayListViewHDCell.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "screens/nowplaying/SearchLyricHD.h"
#include "screens/collect/AddAlertBase.h"
#include "screens/share/SongShareFlow.h"
#include "screens/shell/TestPageOneViewController.h"
#include "ui/Animator.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// A stored picture of the singer, so the screen finds it in the image folder.
void storeSingerPicture()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x8a, 0x4f, 0x7d));
    QPainter(&picture).fillRect(QRect(150, 60, 100, 180), QColor(0xf0, 0xc0, 0x60));
    ASSERT_FALSE(storeDemoBandPicture(picture).isEmpty());
}

} // namespace

// A song plays: the screen shows its title and singer picture, fetches its lyric, and the lyric
// follows the audio position in both layouts. The lyric's third row begins 7 s into the song; the
// song lasts long enough that a busy machine still has it playing when the multi-line layout is
// checked there.
TEST_F(NowPlayingTest, TheLyricFollowsThePlayingSong)
{
    constexpr int kSongSeconds = 30;
    const MonitorSink monitor(service);
    storeSingerPicture();
    serveToneSong(service, kSongSeconds);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->setLyricType(0);
    screen->present(window->rootView());
    EXPECT_TRUE(g_isPlayView);
    EXPECT_FALSE(screen->noneTipView()->superview() == nullptr) << "no song yet";

    const SongInfoPtr song = demoSong(kSongSeconds);
    startAsAListDoes(song);

    TowlineLyric* two = screen->twolineLyric();
    ASSERT_TRUE(processEventsUntil([&] { return two->nowRow() >= 1 && two->oneVlrMaskView()->width() > 0; }, 15000))
        << "row " << two->nowRow();
    EXPECT_EQ(screen->labelTitle()->text(), QStringLiteral("Demo Band - Demo Tone 1"));
    EXPECT_EQ(screen->noneTipView()->superview(), nullptr);
    EXPECT_FALSE(screen->musicImageViewTop()->image().isNull()) << "the stored singer picture";
    EXPECT_EQ(screen->lyricTwoViewTips()->alpha(), 0);
    EXPECT_EQ(screen->playBar()->musicTitle()->text(), QStringLiteral("Demo Band - Demo Tone 1"));
    EXPECT_TRUE(screen->playBar()->playOrPause()->isSelected());
    EXPECT_TRUE(QFile::exists(fileengine::lyricPath() + QStringLiteral("/Demo Band - Demo Tone 1.vlr")));
    ASSERT_TRUE(window->savePng(output(QStringLiteral("NowPlayingTwoLine.png"))));

    screen->setLyricType(1);
    MultilineLyric* multi = screen->multilineLyric();
    ASSERT_TRUE(processEventsUntil([&] { return multi->nowRow() >= 2 && multi->singleVlrView()->width() > 0; }, 15000));
    EXPECT_EQ(screen->lyricMultiView()->alpha(), 1);
    EXPECT_EQ(screen->lyricTwoView()->alpha(), 0);
    ASSERT_TRUE(window->savePng(output(QStringLiteral("NowPlayingMultiLine.png"))));

    // The monitor heard of the lyric and the singer picture, and of the stream's end.
    EXPECT_TRUE(monitor.waitFor(19, "1")) << monitor.states(19);
    EXPECT_TRUE(monitor.waitFor(21, "1")) << monitor.states(21);
    musicplayengine::destroySingleton();
    EXPECT_TRUE(processEventsUntil([&] { return monitor.states(24).ends_with('1'); })) << monitor.states(24);

    screen->Back();
    EXPECT_FALSE(g_isPlayView);
    EXPECT_FALSE(g_isEnter);
    MusicPlayViewHD::resetInstance();
}

// On a slow disk the start-up's schema steps hold the library for seconds while the remembered
// song is shown: the screen shows the song at once, its heart empty, and the heart once the
// favourites are read.
TEST_F(NowPlayingTest, TheSongShowsWhileTheLibraryIsBusyAndItsHeartOnceTheFavouritesAreRead)
{
    MyFavorPlayList::reset(); // another test's list may be held, of another home
    const SongInfoPtr song = demoSong(30);
    song->setSongURL(QStringLiteral("http://127.0.0.1:1/demo-tone-1.mp3"));
    ASSERT_TRUE(MyFavorPlayList::myFavorPlayList()->addFavorItem(song));
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(song);
    queue->setCurPlayIndex(0);
    screen->ReSongView();
    ASSERT_TRUE(screen->buttonLove()->isSelected());

    MyFavorPlayList::reset(); // a new process: the favourites are read from their table again
    {
        LibraryHold library;
        screen->ReSongView();
        EXPECT_FALSE(library.heldToItsEnd()) << "the screen waited for the library";
        EXPECT_EQ(screen->labelTitle()->text(), song->musictitle());
        EXPECT_FALSE(screen->buttonLove()->isSelected());
    }
    EXPECT_TRUE(processEventsUntil([screen] { return screen->buttonLove()->isSelected(); }));
    MusicPlayViewHD::resetInstance();
    MyFavorPlayList::reset();
}

// Repeat one chooses the same record again, as the play controls choose any song: the screen's
// singer picture and the bar's stay on screen, with no bare background and no default head between
// the song's end and the same picture's new answer.
TEST_F(NowPlayingTest, ChoosingTheSameSongAgainKeepsItsPicture)
{
    constexpr int kSongSeconds = 30;
    storeSingerPicture();
    serveToneSong(service, kSongSeconds);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    PlayBarViewHD* bar = screen->playBar();
    const QImage defaultHead = PlayViewImage::named(QStringLiteral("playbar_userhead_default.png"));
    auto barShowsPicture = [&] {
        const QImage head = bar->singerImageShow()->imageForState(ui::Button::Normal);
        return !head.isNull() && head != defaultHead;
    };
    ui::ImageView* picture = screen->musicImageViewTop();

    const SongInfoPtr song = demoSong(kSongSeconds);
    const auto queue = startAsAListDoes(song);
    ASSERT_TRUE(processEventsUntil([&] {
        return !picture->image().isNull() && picture->opacity() == 1 && barShowsPicture();
    })) << "the song's picture first";

    // The screen and the bar take the notice on the main thread; this observer's turn comes after.
    bool handled = false;
    int observer = 0;
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("show_current_song_title"), &observer,
                        [&handled](const QString&, const QVariantMap&) {
                            platform::performOnMain([&handled] { handled = true; });
                        });
    const std::shared_ptr<void> unobserve(nullptr, [&](void*) { center->removeObserver(&observer); });
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    ASSERT_TRUE(processEventsUntil([&] { return handled; }));
    EXPECT_FALSE(picture->image().isNull()) << "the screen's picture went away";
    EXPECT_EQ(picture->opacity(), 1);
    EXPECT_TRUE(barShowsPicture()) << "the bar showed the default head";
    ASSERT_TRUE(window->savePng(output(QStringLiteral("NowPlayingSameSongChosenAgain.png"))));

    // Another song chosen still clears both, as before.
    queue->addSong(demoSong(kSongSeconds));
    queue->setCurPlayIndex(1);
    handled = false;
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    ASSERT_TRUE(processEventsUntil([&] { return handled; }));
    EXPECT_TRUE(picture->image().isNull());
    EXPECT_FALSE(barShowsPicture());
}

TEST_F(NowPlayingTest, TheOffsetButtonsMoveTheLyricOfTheFile)
{
    MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
    screen.ForwardVlrEvent(); // no lyric: nothing stored
    const std::string lyric = DemoLyrics::file(catalogue.songs()[0]);
    QFile out(fileengine::lyricPath() + QStringLiteral("/x.vlr"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lyric.data(), qint64(lyric.size()));
    out.close();
    screen.twolineLyric()->setLyric(QStringLiteral("x.vlr"));
    screen.multilineLyric()->setLyric(QStringLiteral("x.vlr"));
    for (int i = 0; i < 3; ++i)
        screen.ForwardVlrEvent();
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(QStringLiteral("x.vlr")), 1.5);
    EXPECT_EQ(screen.multilineLyric()->lyricAdjustTime(), 1.5);
    screen.CarryForwardVlrEvent();
    EXPECT_EQ(screen.twolineLyric()->lyricAdjustTime(), 1.0);
    screen.ResetVlrTimeEvent();
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(QStringLiteral("x.vlr")), 0.0);
    EXPECT_EQ(screen.multilineLyric()->lyricAdjustTime(), 0.0);
}

// The screen is made on its first showing, often while a song already plays: it shows that song,
// not the no-song view.
TEST_F(NowPlayingTest, AScreenFirstShownWhileASongPlaysShowsThatSong)
{
    const SongInfoPtr song = demoSong(8);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(song);
    queue->setCurPlayIndex(0);
    MusicPlayViewHD::resetInstance();
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    EXPECT_EQ(screen->labelTitle()->text(), QStringLiteral("Demo Band - Demo Tone 1"));
    EXPECT_EQ(screen->noneTipView()->superview(), nullptr);

    screen->Back();
    MusicPlayViewHD::resetInstance();
}

// A change of song empties the singer's picture until the next one is read: the picture shown
// fades out over the base background instead of leaving at once, so the screen does not blink the
// bare background between two pictures.
TEST_F(NowPlayingTest, AChangeOfSongFadesThePictureOutInsteadOfCuttingToTheBackground)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        MusicPlayViewHD::resetInstance();
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
    });
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    const SongInfoPtr next = demoSong(8);
    next->setMusictitle(QStringLiteral("Demo Trio - Demo Tone 3"));
    queue->addSongs({demoSong(8), next});
    queue->setCurPlayIndex(0);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    QImage singer(64, 64, QImage::Format_RGB32);
    singer.fill(QColor(0xf0, 0x40, 0x20));
    screen->SetSingerImage(singer);
    clock->advance(300);
    const auto middle = [&] {
        const QImage drawn = ui::Renderer::render(screen);
        return drawn.pixelColor(drawn.width() / 2, drawn.height() / 3);
    };
    const QColor shown = middle();
    queue->setCurPlayIndex(1);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("show_current_song_title"));
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->labelTitle()->text(), next->musictitle());
    EXPECT_EQ(middle(), shown) << "cut to the background at once";
    clock->advance(120);
    const QColor halfway = middle();
    EXPECT_NE(halfway, shown);
    clock->advance(130 + 16);
    const QColor background = middle();
    EXPECT_NE(background, halfway) << "the picture did not fade";
    EXPECT_LT(background.red(), shown.red());
}

// The veil over the pictures repeats its small image over the whole screen, not stretched and
// not a flat colour.
TEST_F(NowPlayingTest, TheVeilRepeatsItsImageOverTheScreen)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    const QImage veil = ui::Renderer::render(screen->maskBackView());
    const QImage tile = PlayViewImage::named(QStringLiteral("background.png"));
    ASSERT_GT(veil.width(), 4 * tile.width());
    ASSERT_GT(veil.height(), 4 * tile.height());
    EXPECT_NE(veil.pixel(0, 0), veil.pixel(1, 0)) << "the image shows, not one colour";
    const int w = tile.width();
    const int h = tile.height();
    for (const QPoint at : {QPoint(5, 0), QPoint(9, 3), QPoint(veil.width() / 2, veil.height() / 2),
                            QPoint(veil.width() - 1, veil.height() - 1)}) {
        EXPECT_EQ(veil.pixel(at), veil.pixel(at.x() % w, at.y() % h)) << at.x() << "," << at.y();
        EXPECT_NE(qAlpha(veil.pixel(at)), 0);
    }
    screen->Back();
    MusicPlayViewHD::resetInstance();
}

// A pushed page is about to open: the open overlay closes and the screen leaves the root view.
TEST_F(NowPlayingTest, APushedPageClosesTheOverlayAndLeavesTheScreen)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    screen->AddtoCollectEvent();
    ASSERT_NE(screen->addDialog(), nullptr);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->addDialog(), nullptr);
    EXPECT_FALSE(g_isPlayView);
    EXPECT_EQ(screen->superview(), nullptr);
    MusicPlayViewHD::resetInstance();
}

// An import that playback asked for and that finds no song at all toggles the engine itself: a
// paused song plays on, even when the play queue is empty.
TEST_F(NowPlayingTest, AnImportThatFindsNoSongTogglesTheEngine)
{
    serveToneSong(service, 30);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    const auto queue = startAsAListDoes(demoSong(30));
    const auto engine = musicplayengine::CreateSingleton();
    ASSERT_TRUE(processEventsUntil([&] { return engine->isPlaying(); }, 15000));
    engine->pauseAudio();
    ASSERT_TRUE(processEventsUntil([&] { return !engine->isPlaying(); }, 5000));
    queue->clearAllSongs();

    g_isIpodSyndingForPlayView = true;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_music_synch_data_already_to_db"));
    EXPECT_TRUE(processEventsUntil([&] { return engine->isPlaying(); }, 5000)) << "the paused song plays on";
    EXPECT_FALSE(g_isIpodSyndingForPlayView);

    screen->Back();
    MusicPlayViewHD::resetInstance();
}

// The developer's test page: "播放列表" lays the shared play-queue list over the whole root screen
// (here the window's root view, which stands in for it), "播放页" a now-playing screen of its own,
// which goes once it is left.
TEST_F(NowPlayingTest, TheTestPageOpensThePlayListAndANowPlayingScreenOfItsOwn)
{
    TestPageOneViewController page(QStringLiteral("TestPageOne"));
    page.view();
    ui::View* root = window->rootView();
    ASSERT_EQ(page.playListButton()->currentTitle(), QStringLiteral("播放列表"));
    page.playListButton()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    EXPECT_EQ(list->superview(), root);
    EXPECT_EQ(list->frame(), root->bounds());
    list->removeFromSuperview();

    ASSERT_EQ(page.playViewButton()->currentTitle(), QStringLiteral("播放页"));
    page.playViewButton()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    ASSERT_FALSE(root->subviews().isEmpty());
    QPointer<MusicPlayViewHD> shown = qobject_cast<MusicPlayViewHD*>(root->subviews().constLast());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown.data(), MusicPlayViewHD::ShareInstance());
    EXPECT_EQ(shown->frame(), root->bounds());
    EXPECT_TRUE(g_isPlayView);
    shown->Back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the screen of one showing outlived its leaving";
    MusicPlayViewHD::resetInstance();
}

// The screen's picture fills the host: the page under it is not painted while the screen shows,
// and is again however the screen leaves, its own hidden state untouched.
TEST_F(NowPlayingTest, ThePageUnderTheScreenIsNotPaintedWhileItShows)
{
    struct Way {
        const char* name;
        std::function<void(MusicPlayViewHD*)> leave;
    };
    const Way ways[] = {
        {"back", [](MusicPlayViewHD* screen) { screen->Back(); }},
        {"a pushed page",
         [](MusicPlayViewHD*) {
             platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
             QCoreApplication::processEvents();
         }},
        {"the screen goes", [](MusicPlayViewHD*) { MusicPlayViewHD::resetInstance(); }},
    };
    for (const Way& way : ways) {
        auto page = std::make_unique<ui::View>(window->rootView()->bounds());
        window->rootView()->addSubview(page.get());
        MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
        screen->present(window->rootView());
        EXPECT_FALSE(page->isVisible()) << way.name;
        EXPECT_FALSE(page->isHidden()) << way.name;
        way.leave(screen);
        EXPECT_TRUE(page->isVisible()) << way.name;
        page->removeFromSuperview();
        MusicPlayViewHD::resetInstance();
    }
}

// The remembered song of the last run is opened without sound: the bar shows its length and the
// screen and the bar its singer, before it plays.
TEST_F(NowPlayingTest, TheRememberedSongShowsItsLengthAndSingerBeforeItPlays)
{
    storeSingerPicture();
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(demoSong(125));
    queue->setCurPlayIndex(0);
    const QImage placeholder = screen->playBar()->singerImageShow()->currentImage();
    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("PALY_STATE"),
        {{QStringLiteral("CurState"), PlayStateRestored}, {QStringLiteral("PreState"), 0}});
    ASSERT_TRUE(processEventsUntil([&] { return !screen->musicImageViewTop()->image().isNull(); }))
        << "the screen shows the singer";
    EXPECT_EQ(screen->playBar()->musicTime()->text(), QStringLiteral("/02:05"));
    EXPECT_EQ(screen->playBar()->curTime()->text(), QStringLiteral("00:00"));
    EXPECT_FALSE(screen->playBar()->playTime()->isHidden());
    EXPECT_TRUE(processEventsUntil([&] { return screen->playBar()->singerImageShow()->currentImage() != placeholder; }))
        << "the bar shows the singer";
    MusicPlayViewHD::resetInstance();
}

// At launch the remembered song is opened on a thread of its own, which may announce it before the
// now-playing screen listens. A screen made after that still shows the song before it plays (its
// singer, its length, its lyric), follows the lyric word by word once it plays, and takes the next
// song's lyric.
TEST_F(NowPlayingTest, AScreenMadeAfterTheRememberedSongOpenedFollowsItsLyric)
{
    storeSingerPicture();
    serveEightSecondSong(service);
    MusicPlayViewHD::resetInstance();
    const SongInfoPtr remembered = demoSong(8);
    const SongInfoPtr next = demoSong(8);
    next->setFileName(QStringLiteral("Demo Tone 2"));
    next->setMusictitle(QStringLiteral("Demo Band - Demo Tone 2"));
    next->setStrFileHash(QStringLiteral("fedcba9876543210fedcba9876543210"));
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs({remembered, next});
    queue->setCurPlayIndex(0);
    // The engine is not held: it is let go at the end, which waits for every holder.
    musicplayengine::CreateSingleton()->setCurPlaySongInfo(remembered);
    musicplayengine::CreateSingleton()->openPlaySong();
    QCoreApplication::processEvents();

    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->setLyricType(0);
    TowlineLyric* two = screen->twolineLyric();
    ASSERT_TRUE(processEventsUntil([&] { return two->curLyricFileName() == QStringLiteral("Demo Band - Demo Tone 1.vlr"); }))
        << "the remembered song's lyric is asked for before it plays";
    EXPECT_EQ(screen->lyricTwoViewTips()->alpha(), 0);
    EXPECT_TRUE(processEventsUntil([&] { return !screen->musicImageViewTop()->image().isNull(); })) << "its singer";
    EXPECT_EQ(screen->playBar()->musicTime()->text(), QStringLiteral("/00:08"));

    screen->present(window->rootView());
    musicplayengine::CreateSingleton()->prePlay(remembered, true);
    ASSERT_TRUE(processEventsUntil([&] { return two->nowRow() >= 1 && two->oneVlrMaskView()->width() > 0; }))
        << "row " << two->nowRow();

    queue->setCurPlayIndex(1);
    MXCommonTools::notifyShowCurrentSongTitle(next->musictitle());
    musicplayengine::CreateSingleton()->prePlay(next, true);
    ASSERT_TRUE(
        processEventsUntil([&] { return two->curLyricFileName() == QStringLiteral("Demo Band - Demo Tone 2.vlr"); }));
    EXPECT_TRUE(processEventsUntil([&] { return two->oneVlrMaskView()->width() > 0; }));
    EXPECT_EQ(screen->labelTitle()->text(), QStringLiteral("Demo Band - Demo Tone 2"));

    musicplayengine::destroySingleton();
    screen->Back();
    MusicPlayViewHD::resetInstance();
}

// The lyric search panel, open while the next song starts, names the new song.
TEST_F(NowPlayingTest, TheOpenLyricSearchFollowsTheSong)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    const SongInfoPtr first = demoSong(8);
    const SongInfoPtr next = demoSong(8);
    next->setMusictitle(QStringLiteral("Other Band - Other Song"));
    queue->addSongs({first, next});
    queue->setCurPlayIndex(0);
    screen->SearchLyricEvent();
    ASSERT_TRUE(screen->searchPanel());
    EXPECT_EQ(screen->searchPanel()->songText(), QStringLiteral("Demo Tone 1"));
    queue->setCurPlayIndex(1);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("show_current_song_title"),
                                                        {{QStringLiteral("object"), next->musictitle()}});
    ASSERT_TRUE(processEventsUntil([&] { return screen->searchPanel()->songText() == QStringLiteral("Other Song"); }));
    EXPECT_EQ(screen->searchPanel()->singerText(), QStringLiteral("Other Band"));
    screen->SearchLyricHDClose(screen->searchPanel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MusicPlayViewHD::resetInstance();
}

// The panel's fields from the song: a title "singer - song" gives the first singer and the
// second part; a song without a title takes the artist of its device-library record.
TEST_F(NowPlayingTest, TheLyricSearchFieldsComeFromTheTitleOrTheLibrary)
{
    const QString libraryUrl = QStringLiteral("ipod-library://item/7");
    auto record = std::make_shared<MusicInfo>();
    record->setSongURL(libraryUrl);
    record->setArtist(QStringLiteral("Library Singer"));
    {
        const auto lists = AppSongLists::instance();
        QMutexLocker lock(&lists->downloadListLock());
        lists->musicList().insert(libraryUrl, record);
    }
    // Only a song without a title (nullptr here) asks the library; an empty singer part does not.
    const struct {
        const char* title;
        QString url;
        const char* singer;
        const char* song;
    } cases[] = {
        {"A&B - Song - Live", QString(), "A", "Song"},
        {"Just A Title", QString(), "Just A Title", "Just A Title"},
        {nullptr, libraryUrl, "Library Singer", ""},
        {nullptr, QStringLiteral("ipod-library://item/8"), "", ""},
        {"", libraryUrl, "", ""},
        {",B - Song", libraryUrl, "", "Song"},
    };
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "no title");
        auto song = std::make_shared<SongInfo>();
        song->setMusictitle(c.title ? QString::fromUtf8(c.title) : QString());
        song->setSongURL(c.url);
        queue->clearAllSongs();
        queue->addSong(song);
        queue->setCurPlayIndex(0);
        screen->SearchLyricEvent();
        ASSERT_TRUE(screen->searchPanel());
        EXPECT_EQ(screen->searchPanel()->singerText(), QString::fromUtf8(c.singer));
        EXPECT_EQ(screen->searchPanel()->songText(), QString::fromUtf8(c.song));
        screen->RemoveAlertViewController();
    }
    {
        const auto lists = AppSongLists::instance();
        QMutexLocker lock(&lists->downloadListLock());
        lists->musicList().remove(libraryUrl);
    }
    MusicPlayViewHD::resetInstance();
}

// A candidate chosen in the panel closes it and its lyric replaces the one shown, with no
// searching tip between.
TEST_F(NowPlayingTest, AChosenLyricComesWithoutASearchingTip)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(demoSong(8));
    queue->setCurPlayIndex(0);
    const QString slogan = screen->lyricTwoViewTips()->text();
    screen->SearchLyricEvent();
    ASSERT_TRUE(screen->searchPanel());
    LyricSearchContent chosen;
    chosen.lyricID = 3;
    chosen.singerName = QStringLiteral("Demo Trio");
    chosen.songName = QStringLiteral("Demo Tone 3");
    screen->SearchLyricHDSelectionLyric(screen->searchPanel(), chosen);
    EXPECT_FALSE(screen->searchPanel());
    EXPECT_EQ(screen->lyricTwoViewTips()->text(), slogan);
    TowlineLyric* two = screen->twolineLyric();
    ASSERT_TRUE(processEventsUntil([&] { return !two->curLyricFileName().isEmpty(); }));
    EXPECT_EQ(screen->lyricTwoViewTips()->alpha(), 0);
    MusicPlayViewHD::resetInstance();
}

// A panel (the lyric search, the add-to-list dialog, the share composer) comes inside a dimming
// that fades in with it: it drops from above the top edge to 20 pt below its place and settles
// there. Closed, it is no panel at once and takes no taps; it rises 60 pt while it fades out with
// the dimming, then both go.
TEST_F(NowPlayingTest, APanelDropsInWithTheFadingDimmingAndRisesAsItGoes)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        SongShareFlow::reset();
        MusicPlayViewHD::resetInstance();
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
    });
    const auto demo = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    demo->addSong(demoSong(8));
    demo->setCurPlayIndex(0);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    struct Case {
        const char* name;
        qreal restY;
        std::function<void()> open;
        std::function<ui::View*()> view;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"lyric search", 72, [&] { screen->SearchLyricEvent(); }, [&] { return screen->searchPanel(); },
         [&] { screen->SearchLyricHDClose(screen->searchPanel()); }},
        {"add-to-list dialog", 0, [&] { screen->AddtoCollectEvent(); },
         [&] { return screen->addDialog() ? screen->addDialog()->view() : nullptr; },
         [&] { screen->RemoveAlertViewController(); }},
        {"share composer", SongShareFlow::kComposerTop,
         [&] {
             ASSERT_TRUE(SongShareFlow::shareFromNowPlaying(screen));
             SongShareFlow::current()->sheet()->menuBtnAction(SongShareFlow::Microblog);
             // The menu slides away first; the composer opens as it has gone.
             for (int ms = 0; ms < 1000 && !SongShareFlow::current()->composer(); ++ms)
                 clock->advance(1);
         },
         [&]() -> ui::View* {
             SongShareFlow* flow = SongShareFlow::current();
             return flow && flow->composer() ? flow->composer()->view() : nullptr;
         },
         [&] {
             SongShareFlow* flow = SongShareFlow::current();
             flow->WeiBoShareViewControllerHDClose(flow->composer());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QPointer<ui::View> panel = c.view();
        ASSERT_TRUE(panel);
        QPointer<ui::View> dimming = panel->superview();
        ASSERT_TRUE(dimming);
        EXPECT_EQ(dimming->superview(), screen) << "the panel lies beside its dimming, not in it";
        EXPECT_EQ(dimming->frame(), screen->bounds());
        EXPECT_EQ(panel->presentedFrame().y(), -panel->height());
        EXPECT_EQ(panel->effectiveOpacity(), 0);
        // The screen moves in frames of 16 ms: it may trail the clock by one.
        clock->advance(250);
        EXPECT_NEAR(panel->presentedFrame().y(), c.restY + 20, 1);
        EXPECT_NEAR(panel->effectiveOpacity(), 1, 0.05);
        clock->advance(200 + 16);
        EXPECT_EQ(panel->presentedFrame().y(), c.restY);
        EXPECT_EQ(panel->effectiveOpacity(), 1);

        c.close();
        EXPECT_FALSE(screen->panelOpen());
        EXPECT_FALSE(panel->isUserInteractionEnabled());
        EXPECT_FALSE(dimming->isUserInteractionEnabled());
        clock->advance(100);
        EXPECT_LT(panel->presentedFrame().y(), c.restY);
        EXPECT_GT(panel->presentedFrame().y(), c.restY - 60);
        EXPECT_GT(panel->effectiveOpacity(), 0);
        EXPECT_LT(panel->effectiveOpacity(), 1);
        clock->advance(100 + 16);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(panel.isNull());
        EXPECT_TRUE(dimming.isNull());
    }
}

// A push message about to open its page closes the lyric search panel with the dimming, so the
// screen shown again has none left over it and opens a new one.
TEST_F(NowPlayingTest, APushClosesTheLyricSearchPanel)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());
    screen->SearchLyricEvent();
    QPointer<SearchLyricHD> panel = screen->searchPanel();
    ASSERT_TRUE(panel);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    ASSERT_TRUE(processEventsUntil([&] { return !screen->searchPanel(); }));
    EXPECT_FALSE(screen->panelOpen());
    // Gone once it has risen away.
    ASSERT_TRUE(processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel.isNull();
    }));
    screen->SearchLyricEvent();
    EXPECT_TRUE(screen->searchPanel());
    MusicPlayViewHD::resetInstance();
}

// Every row of a long queue shows its whole position: from 1000 up in a smaller size that fits
// the label, below it in the row's own size.
TEST_F(NowPlayingTest, EveryRowOfALongQueueShowsItsWholePosition)
{
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    QList<SongInfoPtr> songs;
    for (int i = 0; i < 12000; ++i)
        songs << demoSong(8);
    queue->addSongs(songs);
    PlayListViewHD list(QRectF(0, 0, 1024, 768));
    for (const int row : {998, 999, 1000, 9999, 11999}) {
        SCOPED_TRACE(row);
        queue->setCurPlayIndex(row);
        list.RefreshView();
        list.ScrollToNowPlay();
        auto* cell = qobject_cast<PlayListViewHDCell*>(list.tableView()->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        const ui::Label* label = cell->labelIndex();
        EXPECT_EQ(label->displayText(label->width()), QString::number(row + 1));
        EXPECT_EQ(label->font() == ui::Font::systemFont(PlayListViewHDCell::kIndexFontSize), row + 1 < 1000);
    }
}

// A song queued to play next shows the play-next icon, readable on the light row, in place of
// its number; the row ends in the song lists' separator.
TEST_F(NowPlayingTest, APlayNextRowShowsItsIconAboveTheSeparator)
{
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    const SongInfoPtr later = demoSong(8);
    later->setIsPrioritySong(true);
    queue->addSongs({demoSong(8), later});
    queue->setCurPlayIndex(0);
    PlayListViewHD list(QRectF(0, 0, 1024, 768));
    list.RefreshView();
    auto* row = qobject_cast<PlayListViewHDCell*>(list.tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->labelIndex()->alpha(), 0);
    EXPECT_EQ(row->insertPlayIcon()->alpha(), 1);
    const QImage drawn = ui::Renderer::render(row);
    // Left of the middle: on the disc, beside the play sign.
    const QPointF onDisc = (row->insertPlayIcon()->frame().center() - QPointF(7, 0)) * drawn.devicePixelRatio();
    const QColor ink = drawn.pixelColor(onDisc.toPoint());
    EXPECT_LT(ink.red(), 100) << "the icon stands out from the row";
    EXPECT_GT(ink.blue(), 150);
    // The row ends in the song lists' separator: a dark line over a light one, the row wide.
    ui::View* separator = nullptr;
    for (ui::View* v : row->contentView()->subviews())
        if (qobject_cast<ui::ImageView*>(v) && v->height() == 2)
            separator = v;
    ASSERT_TRUE(separator) << "no separator picture";
    EXPECT_EQ(separator->width(), row->contentView()->width());
    const qreal scale = drawn.devicePixelRatio();
    const qreal top = separator->convertPoint(QPointF(0, 0), row).y();
    for (const qreal x : {2.0, row->width() / 2, row->width() - 2}) {
        SCOPED_TRACE(x);
        const QColor dark = drawn.pixelColor(int(x * scale), int((top + 0.5) * scale));
        const QColor light = drawn.pixelColor(int(x * scale), int((top + 1.5) * scale));
        EXPECT_EQ(dark.rgb(), QColor(0xDC, 0xD8, 0xD2).rgb());
        EXPECT_EQ(light.rgb(), QColor(Qt::white).rgb());
    }
}

// The playing row lies on the list's highlight picture, stretched over the whole row: a wash that
// deepens towards the bottom, not a flat tint; the other rows show none of it.
TEST_F(NowPlayingTest, ThePlayingRowLiesOnTheHighlightPicture)
{
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs({demoSong(8), demoSong(8)});
    queue->setCurPlayIndex(0);
    PlayListViewHD list(QRectF(0, 0, 1024, 768));
    list.RefreshView();
    auto* playing = qobject_cast<PlayListViewHDCell*>(list.tableView()->cellForRow({0, 0}));
    auto* other = qobject_cast<PlayListViewHDCell*>(list.tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(playing && other);
    // Behind everything else of the row.
    const auto* back = qobject_cast<const ui::ImageView*>(playing->contentView()->subviews().value(0));
    ASSERT_TRUE(back) << "the highlight is no picture";
    EXPECT_EQ(back->image(), PlayViewImage::named(QStringLiteral("playListCellBack.png")));
    EXPECT_EQ(back->frame(), playing->contentView()->bounds());
    const QImage lit = ui::Renderer::render(playing);
    const QImage plain = ui::Renderer::render(other);
    const qreal scale = lit.devicePixelRatio();
    // Right of the title's text, above the separator.
    const qreal x = playing->width() - 10;
    const QColor high = lit.pixelColor(int(x * scale), int(4 * scale));
    const QColor low = lit.pixelColor(int(x * scale), int((playing->height() - 4) * scale));
    EXPECT_NE(high.rgba(), low.rgba()) << "a flat tint";
    EXPECT_NE(low.rgba(), plain.pixelColor(int(x * scale), int((playing->height() - 4) * scale)).rgba());
}

TEST_F(NowPlayingTest, TheListPanelMovesToAPointKeepingItsSize)
{
    PlayListViewHD list(QRectF(0, 0, 1024, 768));
    const QSizeF size = list.centerView()->size();
    list.SetPlayListPoint(QPointF(12, 34));
    EXPECT_EQ(list.centerView()->frame(), QRectF(QPointF(12, 34), size));
}

// The screen's lyric views ask the engine for the 0.005 s position pace when they are made, and
// it stays while they live: shown or not, in either layout. Shown again, the lyric stands at the
// engine's position at once, not where it was left.
TEST_F(NowPlayingTest, TheLyricViewsKeepTheFastPositionPaceFromTheirMaking)
{
    serveEightSecondSong(service);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->setLyricType(0);
    TowlineLyric* two = screen->twolineLyric();
    MultilineLyric* multi = screen->multilineLyric();
    // Not held: letting the engine go at the end waits for every holder.
    musicplayengine* engine = musicplayengine::CreateSingleton().get();
    EXPECT_TRUE(engine->sendsProgressRealTime()) << "the screen is made but not shown";
    EXPECT_TRUE(two->holdsRealTimeProgress());
    EXPECT_TRUE(multi->holdsRealTimeProgress()) << "its panel is clear";

    screen->present(window->rootView());
    const SongInfoPtr song = demoSong(8);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(song);
    queue->setCurPlayIndex(0);
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    engine->prePlay(song, true);
    ASSERT_TRUE(processEventsUntil([&] { return two->playTick() > 0.5; }));
    screen->setLyricType(1);
    EXPECT_TRUE(two->holdsRealTimeProgress() && multi->holdsRealTimeProgress()) << "in the other layout";
    EXPECT_TRUE(engine->sendsProgressRealTime());
    screen->setLyricType(0);
    screen->Back();
    EXPECT_TRUE(engine->sendsProgressRealTime()) << "the screen is away";

    // The song goes on while the screen is away; the lyric hears nothing of it.
    const double left = two->playTick();
    ASSERT_TRUE(processEventsUntil([&] { return engine->audioCurrentTime() > left + 0.5; })) << "left at " << left;
    EXPECT_EQ(two->playTick(), left);

    screen->present(window->rootView());
    const double shown = two->playTick();
    EXPECT_GT(shown, left + 0.5) << "the engine's position on showing, not the one it was left at";
    EXPECT_TRUE(processEventsUntil([&] { return two->playTick() > shown; })) << "it follows the song again";

    screen->Back();
    MusicPlayViewHD::resetInstance();
    EXPECT_FALSE(engine->sendsProgressRealTime()) << "no lyric view is left";
    musicplayengine::destroySingleton();
}

// The right panel fades in 0.25 s between its full style and its compact icon; style 1 is the
// compact one and every other value the full one. Whichever style is clear takes no touch, so a
// tap in the middle reaches the reset button in the full style and the icon in the compact one.
TEST_F(NowPlayingTest, TheRightPanelFadesBetweenItsTwoStyles)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    {
        MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
        screen.setShowNoneTipView(false); // as when a song plays
        ui::View* panel = screen.rightFunctionView();
        ui::View* more = screen.rightMoreView();
        ui::View* icon = screen.rightIconView();
        EXPECT_EQ(panel->frame(), QRectF(1024 - 87, 768 / 2 - 30 - 174, 87, 348));
        EXPECT_EQ(icon->frame(), QRectF(2, (348 - 85) / 2.0, 85, 85));
        const QPointF middle = panel->convertPoint(QPointF(60, 174), &screen);
        const auto hitIn = [&](ui::View* style) {
            ui::View* hit = screen.hitTest(middle);
            return qobject_cast<ui::Button*>(hit) && hit->superview() == style;
        };
        EXPECT_EQ(more->alpha(), 1);
        EXPECT_EQ(icon->alpha(), 0);
        EXPECT_TRUE(hitIn(more)) << "the reset button, under the clear icon";

        const struct {
            int style;
            bool compact;
        } styles[] = {{1, true}, {2, false}, {1, true}, {0, false}, {1, true}, {-3, false}};
        for (const auto& s : styles) {
            const qreal from = icon->opacity();
            screen.SetRightFuncViewStyle(s.style);
            clock->advance(125);
            EXPECT_GT(icon->opacity(), 0.1) << s.style << " fades, from " << from;
            EXPECT_LT(icon->opacity(), 0.9) << s.style;
            clock->advance(125);
            EXPECT_EQ(icon->opacity(), s.compact ? 1 : 0) << s.style;
            EXPECT_EQ(more->opacity(), s.compact ? 0 : 1) << s.style;
            EXPECT_TRUE(hitIn(s.compact ? icon : more)) << s.style;
        }

        // The compact icon's button opens the full style again.
        screen.SetRightFuncViewStyle(MusicPlayViewHD::kRightPanelCompact);
        clock->advance(250);
        auto* large = qobject_cast<ui::Button*>(screen.hitTest(middle));
        ASSERT_TRUE(large);
        large->sendActionsForControlEvents(ui::Control::TouchUpInside);
        clock->advance(250);
        EXPECT_EQ(more->alpha(), 1);
        EXPECT_EQ(icon->alpha(), 0);
    }
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
}

// The full style lies on its dark, see-through ground with a separator under the search button
// and one over the layout button.
TEST_F(NowPlayingTest, TheRightPanelShowsItsGroundAndSeparators)
{
    MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
    screen.setShowNoneTipView(false);
    const QImage panel = ui::Renderer::render(screen.rightMoreView());
    ASSERT_EQ(panel.size(), QSize(87, 348));
    const auto at = [&](int x, int y) { return panel.pixelColor(x, y); };
    // Between buttons: the ground, dark and not opaque.
    const QColor ground = at(80, 120);
    EXPECT_GT(ground.alpha(), 0);
    EXPECT_LT(ground.alpha(), 255);
    EXPECT_LT(ground.lightness(), 60);
    for (const int y : {87, 348 - 87 - 1}) {
        EXPECT_GT(at(43, y).lightness(), at(43, y + 2).lightness() + 10) << "separator at " << y;
        EXPECT_GT(at(43, y).lightness(), at(43, y - 2).lightness() + 10) << "separator at " << y;
    }
}

// The screen's own texts and the queue list's rows are set in the system font at their sizes;
// the application's face is for the bars and panels that name it.
TEST_F(NowPlayingTest, TheScreenAndQueueRowsSetTheirTextsInTheSystemFont)
{
    MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
    const auto noneTipLabel = [&](const QString& text) -> ui::Label* {
        for (ui::View* v : screen.noneTipView()->subviews())
            if (auto* label = qobject_cast<ui::Label*>(v); label && label->text() == text)
                return label;
        return nullptr;
    };
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs({demoSong(8)});
    queue->setCurPlayIndex(0);
    PlayListViewHD list(QRectF(0, 0, 1024, 768));
    list.RefreshView();
    auto* row = qobject_cast<PlayListViewHDCell*>(list.tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    const struct {
        const char* what;
        ui::Label* label;
        qreal size;
    } cases[] = {
        {"title", screen.labelTitle(), 25},
        {"two-line lyric tip", screen.lyricTwoViewTips(), 37},
        {"multi-line lyric tip", screen.lyricMultiViewTips(), 37},
        {"no song", noneTipLabel(QStringLiteral("无歌曲播放")), 27},
        {"no song hint", noneTipLabel(QStringLiteral("你可选择喜欢的歌曲来聆听")), 23},
        {"row position", row->labelIndex(), 15},
        {"row title", row->labelText(), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.label);
        EXPECT_EQ(c.label->font(), ui::Font::systemFont(c.size));
    }
}

// While the now-playing screen shows, the desktop keeps the screen awake; leaving it, however it
// goes, lets the screen blank again.
TEST_F(NowPlayingTest, TheScreenKeepsTheDisplayAwakeWhileItShows)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    EXPECT_FALSE(platform::IdleTimer::isDisabled());
    screen->present(window->rootView());
    EXPECT_TRUE(platform::IdleTimer::isDisabled());
    screen->Back();
    EXPECT_FALSE(platform::IdleTimer::isDisabled());
    screen->present(window->rootView());
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    EXPECT_TRUE(processEventsUntil([] { return !platform::IdleTimer::isDisabled(); }));
    MusicPlayViewHD::resetInstance();
}

// Escape does what the frontmost close control does: the lyric search panel's "关闭" first, then
// the play queue's back, then the screen's own back, which still leaves from the simplified look
// with its buttons faded out.
TEST_F(NowPlayingTest, EscapeClosesThePanelsAndThenTheScreen)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    const std::shared_ptr<void> restore(nullptr, [](void*) { MusicPlayViewHD::resetInstance(); });
    const auto escape = [this] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window->scene(), &key);
    };
    screen->present(window->rootView());
    screen->SearchLyricEvent();
    ASSERT_TRUE(screen->searchPanel());
    escape();
    EXPECT_FALSE(screen->searchPanel());
    EXPECT_TRUE(g_isPlayView);

    screen->showPlayList();
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    ASSERT_TRUE(list->superview());
    escape();
    EXPECT_FALSE(list->superview());
    EXPECT_TRUE(g_isPlayView);

    screen->setSimplify(true);
    ASSERT_TRUE(processEventsUntil([&] { return screen->simplify(); }));
    escape();
    EXPECT_FALSE(g_isPlayView);
    EXPECT_FALSE(screen->superview());
}
