#include "NowPlayingRun.h"

#include "screens/NowPlayingFixture.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/SearchLyricHD.h"
#include "support/SettleWork.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

namespace {

const QColor kChosen(0x8a, 0x4f, 0x7d);

bool showsChosen(const QImage& image)
{
    return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == kChosen;
}

// The lyric search panel finds a stored singer picture: it goes behind the now-playing screen,
// onto the screen's play bar and onto the root screen's, and the panel closes.
QString chosenPictureRoad(const QString& home)
{
    AppRun run(home);
    // A song that lasts the test: the next one would show its own singer's picture, or none.
    if (const QString failure = openNowPlaying(run, home, 60); !failure.isEmpty())
        return failure;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(kChosen);
    CHECK(!storeDemoBandPicture(picture).isEmpty(), "the picture could not be stored");

    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    // The song's own picture lookup answers first: a picture asked for after the choice would win.
    CHECK(processEventsUntil([&] { return screen->playBar()->playOrPause()->isSelected(); }), "the song does not play");
    CHECK(settleWork(), "the song's own picture lookup did not end");
    screen->SearchLyricEvent();
    SearchLyricHD* panel = screen->searchPanel();
    CHECK(panel, "no lyric search panel");
    panel->setSingerText(QStringLiteral("Demo Band"));
    panel->setSongText(QStringLiteral("Demo Tone 1"));
    panel->SearchHeadOnNet();
    CHECK(processEventsUntil([&] {
              run.clock->advance(100);
              return !screen->searchPanel();
          }),
          "the panel stayed open");
    CHECK(showsChosen(screen->musicImageViewTop()->image()), "the screen does not show the picture");
    CHECK(showsChosen(screen->playBar()->singerImageShow()->imageForState(ui::Control::Normal)),
          "the screen's play bar does not show the picture");
    PlayBarViewHD* rootBar = barIn(run.root()->playBar());
    CHECK(rootBar, "no play bar on the root screen");
    CHECK(showsChosen(rootBar->singerImageShow()->imageForState(ui::Control::Normal)),
          "the root screen's play bar does not show the picture");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(SingerPictureChoice, TheFoundPictureShowsOnTheScreenAndBothPlayBars)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_SINGER_PICTURE_TEST_HOME");
    EXPECT_EXIT(runInChild(chosenPictureRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
