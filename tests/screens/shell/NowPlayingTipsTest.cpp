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
// A view a full-screen page covers (the root screen's, under the now-playing screen) shows none.
ui::View* topTip(ui::View* view)
{
    if (!view->isVisible() || view->alpha() <= 0)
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

// Whether a tap on the now-playing screen's add button opens its dialog now; the dialog is
// closed again.
bool addButtonActs(AppRun& run)
{
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    run.tap(centreOf(screen->buttonCollect()));
    const bool opened = screen->addDialog() != nullptr;
    screen->RemoveAlertViewController();
    run.settle();
    processEventsUntil([] { return false; }, 50);
    return opened;
}

// The heart's tip goes on the now-playing screen, the page presented over the root screen, for
// its time. The play-mode tip and the summary of added downloads go over the root screen: under
// the page, shown nowhere, they leave its taps alone and go after their time all the same.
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
    const struct {
        const char* tip;
        std::function<void()> show;
        QString text;
        qint64 forMs;
    } cases[] = {
        {"play mode", [&] { run.tap(centreOf(screen->playBar()->playmode())); }, QStringLiteral("随机播放"),
         PlayBarViewHD::kPlayModeTipMs},
        {"download summary", [] { DownloadNotice::post(DownloadNotice::SingleQueued); },
         QStringLiteral("所选歌曲已添加到下载队列"), DownloadScreens::kSummaryTipMs},
    };
    for (const auto& c : cases) {
        c.show();
        if (!processEventsUntil([&] { return shownTipTexts(run.root()->view()).contains(c.text); }))
            return QStringLiteral("%1: not on the root screen").arg(QLatin1String(c.tip));
        run.clock->advance(500);
        if (!shownTip(run).isEmpty())
            return QStringLiteral("%1: the window shows \"%2\" over the screen").arg(QLatin1String(c.tip), shownTip(run));
        if (!addButtonActs(run))
            return QStringLiteral("%1: a tap 0.5 s after it was lost").arg(QLatin1String(c.tip));
        run.clock->advance(c.forMs);
        if (!processEventsUntil([&] { return !shownTipTexts(run.root()->view()).contains(c.text); }))
            return QStringLiteral("%1: stayed past its time").arg(QLatin1String(c.tip));
    }
    run.app.shutdown();
    return {};
}

// While an import runs, the add worker's sheet lies over the root screen, under the now-playing
// screen: taps on the screen act. The heart's bubble takes the sheet away; the play-mode tip and
// the download summary, overlays of their own, leave it. The import's end shows on the screen for
// its second, the root screen's view being out of the window.
QString importSheetRoad(const QString& home)
{
    AppRun run(home);
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    HDaddMusicData* worker = HDaddMusicData::getHDaddMusicDataInstance();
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
        worker->showTipsForIpodListSyIng();
        CHECK(addWorkerTip() == sheet, "no import sheet");
        if (!addButtonActs(run))
            return QStringLiteral("%1: a tap during the import was lost").arg(QLatin1String(c.tip));
        c.show();
        if (!processEventsUntil([&] { return shownTipTexts(run.root()->view()).contains(c.text) || shownTip(run) == c.text; }))
            return QStringLiteral("%1: not shown").arg(QLatin1String(c.tip));
        if ((addWorkerTip() == sheet) != c.sheetStays)
            return QStringLiteral("%1: the sheet %2").arg(QLatin1String(c.tip), QLatin1String(c.sheetStays ? "went" : "stayed"));
        // Every tip of the row goes; the sheet stays until its import ends.
        run.clock->advance(AppTips::kTipMs);
        processEventsUntil([] { return false; }, 50);
        worker->removeTipViewOnController();
    }
    worker->showTipsForIpodListSyIng();
    worker->showTipsForAddMusicsFinish(QStringLiteral("同步完成"));
    CHECK(shownTip(run) == QStringLiteral("同步完成"), "the import's end is not shown on the screen");
    if (const QString wrong = tipStaysFor(run, HDaddMusicData::kTipMs); !wrong.isEmpty())
        return wrong;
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
