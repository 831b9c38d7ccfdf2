#include "NowPlayingRun.h"

#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

// The now-playing screen stands only in landscape: while it lies over the root screen, the window
// turning upright leaves both as they are, the scene fitted into the window; the root screen and
// its page stack turn once the screen has closed.
QString turnRoad(const QString& home)
{
    AppRun run(home);
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    ui::Window* window = run.app.window();
    const QRectF landscape(0, 0, 1024, 768);
    window->resize(600, 800);
    run.settle();
    CHECK(!window->isPortrait(), "the scene turned under the now-playing screen");
    CHECK(run.root()->view()->frame() == landscape, "the root screen turned under the now-playing screen");
    CHECK(MusicPlayViewHD::ShareInstance()->frame() == landscape, "the now-playing screen turned");

    MusicPlayViewHD::ShareInstance()->Back();
    run.settle();
    CHECK(window->isPortrait(), "the scene stayed in landscape after the screen closed");
    CHECK(run.root()->view()->frame() == QRectF(0, 0, 768, 1024), "the root screen stayed in landscape");
    CHECK(run.root()->currentStack()->view()->frame() == QRectF(75, 0, 693, 909),
          "the page stack was not laid out upright");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(FullScreenTurn, TheRootScreenTurnsOnlyOnceTheNowPlayingScreenHasClosed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_FULL_SCREEN_TURN_TEST_HOME");
    EXPECT_EXIT(runInChild(turnRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
