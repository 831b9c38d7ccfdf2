#include "NowPlayingRun.h"

#include "library/DataPersistenceFactory.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "support/FileSizeLimit.h"

#include "download/DownloadNotice.h"

#include "lyrics/LyricFlags.h"
#include "playback/PlayEngine.h"
#include "screens/download/DownloadScreens.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/TipBubbleView.h"
#include "../ShownTips.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The topmost tip under view (the application's bubble or a bubble of a tip overlay), or null.
ui::View* topTip(ui::View* view)
{
    if (view->isHidden() || view->alpha() <= 0)
        return nullptr;
    ui::View* top = qobject_cast<TipBubbleView*>(view) || qobject_cast<HDTipsView*>(view) ? view : nullptr;
    for (ui::View* sub : view->subviews())
        if (ui::View* tip = topTip(sub))
            top = tip;
    return top;
}

// The text of the topmost tip on the window, when nothing else there covers it; its overlay's
// sheet, which takes the touches around it, is no cover.
QString shownTip(AppRun& run)
{
    ui::View* tip = topTip(run.app.window()->rootView());
    if (!tip)
        return {};
    const QString text = qobject_cast<HDTipsView*>(tip) ? qobject_cast<HDTipsView*>(tip)->tipContent()
                                                         : qobject_cast<TipBubbleView*>(tip)->text();
    ui::View* shown = run.app.window()->rootView()->hitTest(centreOf(tip));
    return shown == tip || shown == tip->superview() || !tip->isUserInteractionEnabled() ? text
                                                                                         : QStringLiteral("covered");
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
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    run.tap(centreOf(screen->buttonLove()));
    CHECK(processEventsUntil([&] { return shownTip(run) == QStringLiteral("已加入\"我喜欢\"列表"); }),
          "no favourite tip over the screen");
    if (const QString wrong = tipStaysFor(run, AppTips::kTipMs); !wrong.isEmpty())
        return wrong;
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

// An import's sheet of the add worker stays under the play-mode tip and the download summary,
// which have overlays of their own; the application's bubble (the heart's tip) takes it away.
// The sheet takes the window's touches, so the buttons' handlers are called as their taps would.
QString importSheetRoad(const QString& home)
{
    AppRun run(home);
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    const QString sheet = QStringLiteral("iPod同步中，请稍候...");
    const struct {
        const char* tip;
        std::function<void()> show;
        QString text;
        bool sheetStays;
    } cases[] = {
        {"play mode", [&] { screen->playBar()->playTypeInTouch(); }, QStringLiteral("随机播放"), true},
        {"download summary", [] { DownloadNotice::post(DownloadNotice::SingleQueued); },
         QStringLiteral("所选歌曲已添加到下载队列"), true},
        {"heart", [&] { screen->AddOrRemoveLoveEvent(); }, QStringLiteral("已加入\"我喜欢\"列表"), false},
    };
    for (const auto& c : cases) {
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
        CHECK(addWorkerTip() == sheet, "no import sheet");
        c.show();
        if (!processEventsUntil([&] { return shownTip(run) == c.text; }))
            return QStringLiteral("%1: not shown").arg(QLatin1String(c.tip));
        if ((addWorkerTip() == sheet) != c.sheetStays)
            return QStringLiteral("%1: the sheet %2").arg(QLatin1String(c.tip), QLatin1String(c.sheetStays ? "went" : "stayed"));
        // Every tip of the row goes; the sheet stays until its import ends.
        run.clock->advance(AppTips::kTipMs);
        processEventsUntil([] { return false; }, 50);
        HDaddMusicData::getHDaddMusicDataInstance()->removeTipViewOnController();
    }
    run.app.shutdown();
    return {};
}

int storedFavourites()
{
    const auto rows = DataPersistenceFactory::dataPersistence()->executeQuery(QStringLiteral("SELECT ID FROM MyFavor"));
    return rows ? rows->rowCount() : -1;
}

// Taps the heart, the disk full or not, and checks the heart, the tip and the stored rows.
QString heartOnDisk(AppRun& run, bool diskFull, bool expectSelected, const QString& expectTip, int expectRows)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    {
        std::optional<FileSizeLimit> full;
        if (diskFull)
            full.emplace(0);
        run.tap(centreOf(screen->buttonLove()));
    }
    CHECK(screen->buttonLove()->isSelected() == expectSelected, "heart state");
    CHECK(processEventsUntil([&] { return shownTip(run) == expectTip; }), "tip");
    CHECK(storedFavourites() == expectRows, "favourites table");
    return {};
}

// The heart shows what the library kept: on a full disk neither an add nor a removal is shown
// as done, and the tip says it failed.
QString fullDiskHeartRoad(const QString& home)
{
    AppRun run(home);
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    const QString added = QStringLiteral("已加入\"我喜欢\"列表");
    const QString removed = QStringLiteral("已从\"我喜欢\"列表移出");
    const struct {
        const char* step;
        bool diskFull, selected;
        QString tip;
        int rows;
    } steps[] = {
        {"add on a full disk", true, false, MusicPlayViewHD::kFavouriteNotAdded, 0},
        {"add", false, true, added, 1},
        {"remove on a full disk", true, true, MusicPlayViewHD::kFavouriteNotRemoved, 1},
        {"remove", false, false, removed, 0},
    };
    for (const auto& s : steps)
        if (const QString failure = heartOnDisk(run, s.diskFull, s.selected, s.tip, s.rows); !failure.isEmpty())
            return QStringLiteral("%1: %2").arg(QLatin1String(s.step), failure);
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

TEST(NowPlayingTips, AnImportSheetStaysUnderTheTipsOfOverlaysOfTheirOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_IMPORT_SHEET_TEST_HOME");
    EXPECT_EXIT(runInChild(importSheetRoad, home.path()), ::testing::ExitedWithCode(0), "");
}

TEST(NowPlayingTips, TheHeartShowsOnlyWhatTheLibraryKeptOnAFullDisk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_FULL_DISK_HEART_TEST_HOME");
    EXPECT_EXIT(runInChild(fullDiskHeartRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
