#include "AppRun.h"

#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "library/DataPersistenceFactory.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "lyrics/LyricFlags.h"
#include "playback/PlayEngine.h"
#include "screens/local/PersistenceViewController.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

namespace {

// Where a person taps on the 1024 x 768 window.
const QPointF kPlayBarPicture(68, 720);
const QPointF kHeart(145, 80);
const QPointF kBackFromNowPlaying(66, 57);

int favouriteRows(const QString& url)
{
    const auto rows = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT ID FROM MyFavor WHERE SongURL = ?"), {url});
    return rows ? rows->rowCount() : -1;
}

QString favouritesCount(AppRun& run)
{
    run.clock->advance(PersistenceViewController::kBuildDelayMs);
    auto* hub = qobject_cast<PersistenceViewController*>(run.root()->currentStack()->rootController().get());
    if (!hub || !hub->secondView())
        return QStringLiteral("no hub");
    return hub->secondView()->cellOnIndex(PersistenceViewController::Favourites)->txtTip();
}

// Taps the heart on the now-playing screen opened from the play bar, goes back to the Mine tab,
// and checks the button, the table row and the hub's count.
QString tapHeart(AppRun& run, const QString& url, bool expectFavourite)
{
    // The library's sync of the new song files holds touches a moment.
    CHECK(processEventsUntil([&] {
              run.clock->advance(100);
              return qobject_cast<ui::Button*>(run.app.window()->rootView()->hitTest(kPlayBarPicture)) != nullptr;
          }),
          "the play bar's picture takes no touch");
    run.tap(kPlayBarPicture);
    CHECK(g_isPlayView, "the play bar's picture did not open the now-playing screen");
    run.settle();
    run.tap(kHeart);
    CHECK(MusicPlayViewHD::ShareInstance()->buttonLove()->isSelected() == expectFavourite, "heart state");
    CHECK(favouriteRows(url) == (expectFavourite ? 1 : 0), "favourites table");
    run.tap(kBackFromNowPlaying);
    CHECK(!g_isPlayView, "back did not leave the now-playing screen");
    run.tap(run.tabCentre(0));
    run.settle();
    const QString expected = expectFavourite ? QStringLiteral("1首") : QStringLiteral("0首");
    CHECK(processEventsUntil([&] { return favouritesCount(run) == expected; }), "the hub's favourites count");
    return {};
}

// A first start shows the Mine hub; a song plays; the heart adds it and a second tap removes it.
QString heartRoad(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    // The hub reads its counts on a worker.
    CHECK(processEventsUntil([&] { return favouritesCount(run) == QStringLiteral("0首"); }), "the hub before any favourite");
    // The user looks elsewhere while the song starts, so the hub is built before the change.
    run.tap(run.tabCentre(2));
    run.settle();
    const QList<SongInfoPtr> songs = localSongs(home);
    MXCommonTools::playLocalSong(0, songs.first(), songs);
    CHECK(processEventsUntil([] { return PlayEngine::instance() && PlayEngine::instance()->curPlaySongInfo(); }),
          "no song playing");
    const QString url = songs.first()->songURL();
    if (const QString failure = tapHeart(run, url, true); !failure.isEmpty())
        return QStringLiteral("adding: ") + failure;
    if (const QString failure = tapHeart(run, url, false); !failure.isEmpty())
        return QStringLiteral("removing: ") + failure;
    run.app.shutdown();
    return {};
}

} // namespace

TEST(FavouriteFromNowPlaying, TheHeartAddsToTheLibraryAndTheMineHubCountsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_HEART_TEST_HOME");
    EXPECT_EXIT(runInChild(heartRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
