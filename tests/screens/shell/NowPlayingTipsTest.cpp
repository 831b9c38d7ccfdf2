#include "AppRun.h"

#include "download/DownloadNotice.h"
#include "lyrics/LyricFlags.h"
#include "playback/PlayEngine.h"
#include "screens/download/DownloadScreens.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/TipBubbleView.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

namespace {

PlayBarViewHD* barIn(ui::View* view)
{
    if (auto* bar = qobject_cast<PlayBarViewHD*>(view))
        return bar;
    for (ui::View* child : view->subviews())
        if (PlayBarViewHD* bar = barIn(child))
            return bar;
    return nullptr;
}

QPointF centreOf(const ui::View* view) { return view->convertPoint(view->bounds().center(), nullptr); }

// The text of the application's tip when one shows on the window, over everything else there.
QString shownTip(AppRun& run)
{
    TipBubbleView* tip = run.app.tips()->loadingTip();
    if (!tip || !tip->superview())
        return {};
    ui::View* shown = run.app.window()->rootView()->hitTest(centreOf(tip));
    return shown == tip || !tip->isUserInteractionEnabled() ? tip->text() : QStringLiteral("covered");
}

// Whether the tip shown now stays exactly ms on the application's clock; empty when it does.
QString tipStaysFor(AppRun& run, qint64 ms)
{
    const QString text = shownTip(run);
    run.clock->advance(ms - 1);
    processEventsUntil([] { return false; }, 50);
    if (shownTip(run) != text)
        return text + QStringLiteral(" went early");
    run.clock->advance(1);
    if (!processEventsUntil([&] { return shownTip(run).isEmpty(); }))
        return text + QStringLiteral(" stayed too long");
    return {};
}

// The heart and the play-mode button of the now-playing screen show their tips through the
// application's tip, over the screen, each for its time; so does the summary of added downloads.
QString tipsRoad(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    const QList<SongInfoPtr> songs = localSongs(home);
    MXCommonTools::playLocalSong(0, songs.first(), songs);
    CHECK(processEventsUntil([] { return PlayEngine::instance() && PlayEngine::instance()->curPlaySongInfo(); }),
          "no song playing");

    PlayBarViewHD* bar = barIn(run.root()->playBar());
    CHECK(bar, "no play bar on the root screen");
    run.settle();

    CHECK(processEventsUntil([&] {
              run.clock->advance(100);
              return run.app.window()->rootView()->hitTest(centreOf(bar->singerImageShow())) == bar->singerImageShow();
          }),
          "the play bar's picture takes no touch");
    run.tap(centreOf(bar->singerImageShow()));
    CHECK(g_isPlayView, "the now-playing screen did not open");
    run.settle();
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    run.tap(centreOf(screen->buttonLove()));
    CHECK(processEventsUntil([&] { return shownTip(run) == QStringLiteral("已加入\"我喜欢\"列表"); }),
          "no favourite tip over the screen");
    run.tap(centreOf(screen->playBar()->playmode()));
    CHECK(processEventsUntil([&] { return shownTip(run) == QStringLiteral("随机播放"); }),
          "no play-mode tip over the screen");
    // The play-mode tip stays 1 s, the summary of songs handed to the downloads 1.5 s.
    if (const QString wrong = tipStaysFor(run, PlayBarViewHD::kPlayModeTipMs); !wrong.isEmpty())
        return wrong;
    DownloadNotice::post(DownloadNotice::SingleQueued);
    CHECK(processEventsUntil([&] { return shownTip(run) == QStringLiteral("所选歌曲已添加到下载队列"); }),
          "no summary of the added songs");
    if (const QString wrong = tipStaysFor(run, DownloadScreens::kSummaryTipMs); !wrong.isEmpty())
        return wrong;
    run.app.shutdown();
    return {};
}

} // namespace

TEST(NowPlayingTips, TheBarsAndTheScreenShowTheirTipsOverWhatIsShown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_TIPS_TEST_HOME");
    EXPECT_EXIT(runInChild(tipsRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
