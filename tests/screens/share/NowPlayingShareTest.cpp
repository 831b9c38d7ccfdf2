/*
 * Checks that the share button passes its own screen to a static handler, and that nothing is
 * shared without a song.
 */
#include "screens/NowPlayingFixture.h"

#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/share/SongShareFlow.h"
#include "ui/Button.h"

TEST_F(NowPlayingTest, TheShareButtonHandsTheScreenToTheShareScreens)
{
    MusicPlayViewHD screen(QRectF(0, 0, 1024, 768));
    int asked = 0;
    MusicPlayViewHD::setShareHandler([&](MusicPlayViewHD* s) {
        EXPECT_EQ(s, &screen);
        ++asked;
    });
    EXPECT_EQ(screen.buttonShare()->frame(), QRectF(255, 38, 33, 33));
    screen.buttonShare()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    EXPECT_EQ(asked, 1);
    // The handler is static and its lambda refers to this test's locals, so it is emptied before
    // they go.
    MusicPlayViewHD::setShareHandler({});
    screen.ShareEvent(); // no handler: nothing
    EXPECT_FALSE(SongShareFlow::shareSong(&screen, nullptr, QImage())) << "nothing playing, nothing to share";
}
