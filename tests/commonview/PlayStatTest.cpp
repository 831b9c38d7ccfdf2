#include "commonview/PlayStat.h"

#include "platform/NotificationCenter.h"
#include "playback/PlayState.h"
#include "playback/musicplayengine.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

TEST(PlayStat, TheIconFollowsTheStreamOrTheLocalPlayer)
{
    const QString play = "statu_play_highlight.png", pause = "statu_pause_highlight.png";
    struct Case {
        bool online;
        int stream;
        bool localPlaying;
        int manager;
        QString image;
    };
    const Case cases[] = {
        {true, musicplayengine::AS_STARTING_FILE_THREAD, false, 0, play},
        {true, musicplayengine::AS_WAITING_FOR_DATA, false, 0, play},
        {true, musicplayengine::AS_PLAYING, false, 0, play},
        {true, musicplayengine::AS_BUFFERING, false, 0, play},
        {true, musicplayengine::AS_PAUSED, false, 0, pause},
        {true, musicplayengine::AS_STOPPED, true, 4, ""},
        {true, musicplayengine::AS_WAITING_FOR_QUEUE_TO_START, false, 0, ""},
        {false, musicplayengine::AS_PLAYING, true, 0, play},
        {false, musicplayengine::AS_PLAYING, false, 4, pause},
        {false, musicplayengine::AS_PAUSED, false, 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayStat::imageNameFor(c.online, c.stream, c.localPlaying, c.manager), c.image)
            << c.online << " " << c.stream << " " << c.localPlaying << " " << c.manager;
    }
}

TEST(PlayStat, OneIconCentredThatClearsWhenNothingPlays)
{
    ui::ImageView* icon = PlayStat::Getlplaystat();
    ASSERT_EQ(icon, PlayStat::Getlplaystat());
    EXPECT_EQ(icon->frame().center(), QPointF(12, 22));
    EXPECT_FALSE(icon->image().isNull());

    // With no song at all the engine neither streams nor plays: the icon shows nothing.
    platform::NotificationCenter::defaultCenter()->post("PALY_STATE",
                                                        {{"CurState", PlayStateStopped}, {"PreState", PlayStateNone}});
    EXPECT_TRUE(icon->image().isNull());
}
