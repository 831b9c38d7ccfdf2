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
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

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
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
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

TEST(NowPlayingTips, TheHeartShowsOnlyWhatTheLibraryKeptOnAFullDisk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_FULL_DISK_HEART_TEST_HOME");
    EXPECT_EXIT(runInChild(fullDiskHeartRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
