#include "screens/NowPlayingFixture.h"
#include "screens/ShownTips.h"

#include "platform/ManualClock.h"
#include "playback/PlayQueueBase.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownTip.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SongShareFlow.h"
#include "screens/share/UIButtonMenu.h"
#include "screens/share/WeiBoShareViewControllerHDSong.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QApplication>
#include <QMouseEvent>

#include <functional>

// The now-playing screen shown on the window with a song in the queue, the clock in the test's
// hand and a finger of mouse events, so that touches travel the whole way to the views.
class NowPlayingPanels : public NowPlayingTest {
protected:
    void SetUp() override
    {
        NowPlayingTest::SetUp();
        platform::Clock::setInstance(clock);
        queueOneSong(QStringLiteral("http://songs/demo.mp3"));
        MusicPlayViewHD::setShareHandler([](MusicPlayViewHD* s) { SongShareFlow::shareFromNowPlaying(s); });
        MusicPlayViewHD::setDownloadHandler(
            [](const SongInfoPtr& pressedSong, ui::View* host, std::function<void(bool)> pressed) {
                DownloadScreens::downloadSong(pressedSong, host, std::move(pressed));
            });
        screen = MusicPlayViewHD::ShareInstance();
        screen->present(window->rootView());
    }
    void TearDown() override
    {
        SongShareFlow::reset();
        MusicPlayViewHD::setShareHandler({});
        MusicPlayViewHD::setDownloadHandler(nullptr);
        screen->Back();
        MusicPlayViewHD::resetInstance();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Clock::setInstance(nullptr);
        NowPlayingTest::TearDown();
    }

    // A queue of one song, at that address, as the current song.
    static void queueOneSong(const QString& url)
    {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QStringLiteral("Demo Tone 1"));
        song->setMusictitle(QStringLiteral("Demo Band - Demo Tone 1"));
        song->setSongURL(url);
        song->setStrFileHash(QStringLiteral("0123456789abcdef0123456789abcdef"));
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
        queue->addSong(song);
        queue->setCurPlayIndex(0);
    }
    void finger(QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
    {
        const QPointF at = window->mapFromScene(scenePos);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    }
    void tap(ui::View* view)
    {
        const QPointF at = view->convertPoint(view->bounds().center(), nullptr);
        finger(QEvent::MouseButtonPress, at, Qt::LeftButton);
        finger(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // Lets animations end and deferred deletions run.
    void settle()
    {
        clock->advance(500);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SharedMenuSheet* sheet() const { return SongShareFlow::current() ? SongShareFlow::current()->sheet() : nullptr; }
    void tapShareTarget(int target)
    {
        for (ui::View* v : sheet()->menuMainView()->subviews())
            if (auto* t = qobject_cast<UIButtonMenu*>(v); t && t->btn()->tag() == target)
                tap(t->btn());
    }
    HDDownTip* downloadDialog() const
    {
        for (ui::View* v : screen->subviews())
            if (auto* tip = qobject_cast<HDDownTip*>(v))
                return tip;
        return nullptr;
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    MusicPlayViewHD* screen = nullptr;
};

// While a panel lies over the screen the full look stays, however long it is open; once it has
// gone the first tap on a control acts, and the simplified look comes 5 s later.
TEST_F(NowPlayingPanels, APanelKeepsTheFullLookAndTheNextTapActs)
{
    struct Road {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Road roads[] = {
        {"share menu", [&] { tap(screen->buttonShare()); }, [&] { tap(sheet()->cancelButton()); }},
        {"share composer",
         [&] {
             tap(screen->buttonShare());
             settle();
             tapShareTarget(SongShareFlow::Microblog);
         },
         [&] { tap(SongShareFlow::current()->composer()->buttonCancel()); }},
        {"add-to-list dialog", [&] { tap(screen->buttonCollect()); },
         [&] { screen->RemoveAlertViewController(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        settle();
        road.open();
        settle();
        clock->advance(MusicPlayViewHD::kSimplifyDelayMs + 1000);
        ASSERT_FALSE(screen->simplify()) << "the controls went while the panel was open";
        ASSERT_TRUE(screen->panelOpen());
        road.close();
        settle();
        ASSERT_FALSE(screen->panelOpen());
        EXPECT_FALSE(screen->simplify());

        ui::Button* play = screen->playBar()->playOrPause();
        const bool playing = play->isSelected();
        tap(play);
        EXPECT_NE(play->isSelected(), playing) << "the first tap after the panel went was swallowed";

        clock->advance(MusicPlayViewHD::kSimplifyDelayMs - 600);
        EXPECT_FALSE(screen->simplify());
        clock->advance(600);
        EXPECT_TRUE(screen->simplify()) << "the simplified look comes 5 s after the last touch";
        tap(screen->labelTitle());
        EXPECT_FALSE(screen->simplify());
    }
}

// A tip on the screen is no panel, nor is the download dialog: after the download button refused a
// device-library song with its bubble, or opened the dialog for an online song, the simplified
// look comes 5 s after that tap, as after any other.
TEST_F(NowPlayingPanels, ATipBubbleOrTheDownloadDialogDoesNotHoldOffTheSimplifiedLook)
{
    struct Case {
        const char* name;
        QString song;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {"bubble", QStringLiteral("ipod-library://item/item.mp3?id=7"),
         [&] { return shownTipTexts(screen) == QStringList{DownloadScreens::kAlreadyHereTip}; }},
        {"download dialog", QStringLiteral("http://songs/demo.mp3"), [&] { return downloadDialog() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queueOneSong(c.song);
        settle();
        tap(screen->buttonDownload());
        QApplication::processEvents();
        ASSERT_TRUE(c.shown());
        EXPECT_FALSE(screen->panelOpen());
        clock->advance(MusicPlayViewHD::kSimplifyDelayMs - 1);
        QApplication::processEvents();
        EXPECT_FALSE(screen->simplify());
        clock->advance(1);
        EXPECT_TRUE(screen->simplify()) << "it held the simplified look off";
        if (HDDownTip* dialog = downloadDialog())
            tap(dialog->cancelButton());
        tap(screen->labelTitle());
        settle();
    }
}

// The controls of the download dialog laid over the screen are controls too: the count to the
// simplified look runs from the last touch on one of them, not from the download button's, so the
// full look stays for 5 s after the dialog's buttons, however long the dialog was open.
TEST_F(NowPlayingPanels, TheDownloadDialogsButtonsRestartTheCountToTheSimplifiedLook)
{
    settle();
    tap(screen->buttonDownload());
    QApplication::processEvents();
    HDDownTip* dialog = downloadDialog();
    ASSERT_TRUE(dialog);
    clock->advance(3000);
    tap(dialog->cancelButton());
    QApplication::processEvents();
    clock->advance(MusicPlayViewHD::kSimplifyDelayMs - 1);
    EXPECT_FALSE(screen->simplify()) << "counted from the download button's tap";
    clock->advance(1);
    EXPECT_TRUE(screen->simplify());
}

// A listener who keeps using the controls keeps them: each touch on a control restarts the count
// to the simplified look, so taps 1.8 s apart all act and the controls never go in between. While
// the simplified look is on, a tap where a control of the bar lay (below the edge now) only brings
// the full look back; a control of the clear right panel acts at once.
TEST_F(NowPlayingPanels, TapsOnTheControlsActAndKeepTheFullLook)
{
    struct Case {
        const char* name;
        ui::Button* button;
        std::function<int()> state;
        bool actsWhenWoken;
    };
    PlayBarViewHD* bar = screen->playBar();
    const Case cases[] = {
        {"play and pause", bar->playOrPause(), [bar] { return int(bar->playOrPause()->isSelected()); }, false},
        {"play mode", bar->playmode(), [bar] { return bar->modeIndex(); }, false},
        {"lyric layout", screen->btLyricType(), [&] { return screen->lyricType(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        ASSERT_FALSE(screen->simplify());
        const QPointF place = c.button->convertPoint(c.button->bounds().center(), nullptr);
        const auto tapPlace = [&] {
            finger(QEvent::MouseButtonPress, place, Qt::LeftButton);
            finger(QEvent::MouseButtonRelease, place, Qt::NoButton);
            QApplication::processEvents();
        };
        clock->advance(MusicPlayViewHD::kSimplifyDelayMs);
        ASSERT_TRUE(screen->simplify());
        const int asleep = c.state();
        tapPlace();
        EXPECT_FALSE(screen->simplify()) << "the tap brings the full look back";
        if (c.actsWhenWoken)
            EXPECT_NE(c.state(), asleep) << "the clear control did not act";
        else
            EXPECT_EQ(c.state(), asleep) << "the tap that woke the screen acted";
        clock->advance(1800);
        for (int i = 1; i <= 12; ++i) {
            const int before = c.state();
            tapPlace();
            EXPECT_NE(c.state(), before) << "tap " << i << " was lost";
            clock->advance(1800);
            ASSERT_FALSE(screen->simplify()) << "the controls went after tap " << i;
        }
        clock->advance(MusicPlayViewHD::kSimplifyDelayMs - 1800 - 1);
        EXPECT_FALSE(screen->simplify());
        clock->advance(1);
        EXPECT_TRUE(screen->simplify()) << "the simplified look comes 5 s after the last tap";
        tap(screen->labelTitle());
    }
    // Where the bar's singer picture lies (the way out of the screen) the tap only wakes it too.
    settle();
    const QPointF singer = bar->singerImageShow()->convertPoint(bar->singerImageShow()->bounds().center(), nullptr);
    clock->advance(MusicPlayViewHD::kSimplifyDelayMs);
    ASSERT_TRUE(screen->simplify());
    finger(QEvent::MouseButtonPress, singer, Qt::LeftButton);
    finger(QEvent::MouseButtonRelease, singer, Qt::NoButton);
    EXPECT_FALSE(screen->simplify());
    EXPECT_EQ(screen->superview(), window->rootView()) << "the screen was left";

    // A tap on the pictures where no control lies still toggles the look.
    settle();
    const QPointF empty = screen->convertPoint(QPointF(screen->width() / 2, screen->height() / 3), nullptr);
    finger(QEvent::MouseButtonPress, empty, Qt::LeftButton);
    finger(QEvent::MouseButtonRelease, empty, Qt::NoButton);
    EXPECT_TRUE(screen->simplify());
    clock->advance(400);
    finger(QEvent::MouseButtonPress, empty, Qt::LeftButton);
    finger(QEvent::MouseButtonRelease, empty, Qt::NoButton);
    EXPECT_FALSE(screen->simplify());
}

// The composer's picture is the whole screen as the window showed it when the share began (the
// pictures, the title, the lyric, the buttons and the bar), made a moment later off the main
// thread: the singer's picture on the bar is as round in it as on the screen.
TEST_F(NowPlayingPanels, TheComposerGetsAPictureOfTheScreen)
{
    QImage singer(200, 200, QImage::Format_RGB32);
    singer.fill(QColor(0xf0, 0x40, 0x20));
    screen->playBar()->setPlaybarSingerImage(singer);
    settle();
    const QImage shown = window->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    tap(screen->buttonShare());
    settle();
    tapShareTarget(SongShareFlow::Microblog);
    settle();
    ASSERT_TRUE(SongShareFlow::current() && SongShareFlow::current()->composer());
    WeiBoShareViewControllerHDSong* composer = SongShareFlow::current()->composer();
    ASSERT_TRUE(processEventsUntil([&] { return !composer->shareImage().isNull(); }));
    const QImage picture = composer->shareImage().convertToFormat(shown.format());
    ASSERT_EQ(picture.size(), shown.size());
    const auto differingIn = [&](const QRect& area) {
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = shown.pixel(x, y), b = picture.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                        + std::abs(qBlue(a) - qBlue(b))
                    > 24;
            }
        return differing;
    };
    // Text is drawn from its outlines off the main thread: only its edges may differ.
    EXPECT_LT(differingIn(shown.rect()), shown.width() * shown.height() / 200);
    ui::Button* round = screen->playBar()->singerImageShow();
    const QRect place = round->convertRect(round->bounds(), nullptr).toAlignedRect() & shown.rect();
    ASSERT_FALSE(place.isEmpty());
    EXPECT_LE(differingIn(place), place.width()) << "the picture's corners: only the circle's rim may differ";
}


// The simplified look fades the button row and the right panel but leaves them in place: the first
// tap on back, add, download or the lyric search brings the full look back and acts, however long
// the screen was left alone. A tap between the clear buttons only brings the full look back.
TEST_F(NowPlayingPanels, AClearControlActsAtTheFirstTapOfTheSimplifiedLook)
{
    ui::Button* back = qobject_cast<ui::Button*>(screen->topIconView()->subviews().value(0));
    ui::Button* search = nullptr;
    for (ui::View* v : screen->rightMoreView()->subviews())
        if (auto* b = qobject_cast<ui::Button*>(v); b && !search)
            search = b;
    ASSERT_TRUE(back && search);
    struct Case {
        const char* name;
        ui::Button* button;
        std::function<bool()> acted;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"back", back, [&] { return !screen->superview(); }, [&] { screen->present(window->rootView()); }},
        {"add", screen->buttonCollect(), [&] { return screen->addDialog() != nullptr; },
         [&] { screen->RemoveAlertViewController(); }},
        {"download", screen->buttonDownload(), [&] { return downloadDialog() != nullptr; },
         [&] {
             settle();
             if (HDDownTip* dialog = downloadDialog())
                 tap(dialog->cancelButton());
         }},
        {"lyric search", search, [&] { return screen->searchPanel() != nullptr; },
         [&] { screen->SearchLyricHDClose(screen->searchPanel()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        clock->advance(MusicPlayViewHD::kSimplifyDelayMs * 3);
        settle();
        ASSERT_TRUE(screen->simplify());
        // Where the finger lands: the button's place, not where its fading shows it.
        const QPointF place = c.button->convertPoint(c.button->bounds().center(), nullptr);
        finger(QEvent::MouseButtonPress, place, Qt::LeftButton);
        finger(QEvent::MouseButtonRelease, place, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_TRUE(c.acted()) << "the first tap only woke the screen";
        EXPECT_FALSE(screen->simplify());
        c.undo();
    }
    settle();
    clock->advance(MusicPlayViewHD::kSimplifyDelayMs);
    ASSERT_TRUE(screen->simplify());
    const QPointF between = screen->topIconView()->convertPoint(QPointF(113, 10), nullptr);
    finger(QEvent::MouseButtonPress, between, Qt::LeftButton);
    finger(QEvent::MouseButtonRelease, between, Qt::NoButton);
    EXPECT_FALSE(screen->simplify()) << "a tap inside the clear row brings the full look back";
    EXPECT_EQ(screen->superview(), window->rootView());
}
