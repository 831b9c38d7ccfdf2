#include "AppRun.h"

#include "library/MVList.h"
#include "screens/mv/HDMovieViewController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A video on show when the application quits goes with the window: its controller, and with it
// the player's decoding and picture threads, end in the quit rather than at the process's end,
// after the objects those threads use.
QString quitWhileAVideoShows(const QString& home)
{
    AppRun run(home);
    MVList item;
    item.singer = QStringLiteral("Demo Band");
    item.filename = QStringLiteral("Demo Video");
    item.hash = QStringLiteral("mvquit1");
    const std::weak_ptr<HDMovieViewController> shown = HDMovieViewController::present(item, QStringLiteral("乐库"));
    CHECK(!shown.expired() && HDMovieViewController::presented(), "no video player on show");
    run.settle();
    run.app.shutdown();
    CHECK(!HDMovieViewController::presented(), "the video player is still on show after the quit");
    CHECK(shown.expired(), "the video player outlives the quit");
    return {};
}

} // namespace

TEST(QuitWhileAVideoShows, ThePlayerEndsInTheQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_MV_QUIT_TEST_HOME");
    EXPECT_EXIT(runInChild(quitWhileAVideoShows, home.path()), ::testing::ExitedWithCode(0), "");
}
