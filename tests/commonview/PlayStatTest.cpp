#include "commonview/PlayStat.h"

#include "platform/NotificationCenter.h"
#include "playback/PlayState.h"
#include "playback/musicplayengine.h"
#include "ui/ImageView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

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

// The icon is one per process and follows every play state any test announced, so what it shows
// when first made is seen in a process of its own.
TEST(PlayStat, TheIconIsMadeShowingTheDefaultImage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(PlayStat::Getlplaystat()->image().isNull() ? 1 : 0), ::testing::ExitedWithCode(0), "");
}

TEST(PlayStat, OneIconCentredThatClearsWhenNothingPlays)
{
    ui::ImageView* icon = PlayStat::Getlplaystat();
    ASSERT_EQ(icon, PlayStat::Getlplaystat());
    EXPECT_EQ(icon->frame().center(), QPointF(12, 22));

    // With no song at all the engine neither streams nor plays: whatever the icon showed goes.
    QImage shown(28, 28, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    icon->setImage(shown);
    platform::NotificationCenter::defaultCenter()->post("PALY_STATE",
                                                        {{"CurState", PlayStateStopped}, {"PreState", PlayStateNone}});
    EXPECT_TRUE(icon->image().isNull());
}
