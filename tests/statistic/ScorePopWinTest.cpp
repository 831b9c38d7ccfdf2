/*
 * Checks when the rating prompt appears and how the alert passes on remote control events. Songs
 * are reported one at a time to a singleton that counts them, and login, the stored answer, the
 * clock and the configured versions decide whether the count leads to a prompt. The singleton is
 * reset between scenarios that need a fresh count.
 */
#include "StatisticFixture.h"

#include "platform/NotificationCenter.h"
#include "statistic/MXUIAlertView.h"
#include "statistic/ScorePopWin.h"

namespace {

class ScorePopWinTest : public StatisticTest {
protected:
    void TearDown() override
    {
        // Goes before the base class, which takes down the services this test ran on.
        ScorePopWin::resetInstance();
        StatisticTest::TearDown();
    }
    static void playSongs(int n)
    {
        for (int k = 0; k < n; ++k)
            ScorePopWin::scorePopwin()->popScoreWinWhenPlaySong();
    }
};

} // namespace

TEST_F(ScorePopWinTest, PromptAfterFifteenWithLoginOrTwentyWithout)
{
    AppCommonInfo::appCommonInfo()->setUserLogin(true);
    playSongs(14);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 0);
    playSongs(1);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 1);

    // Drops the count and the number of prompts shown, so that the second limit is measured from
    // zero.
    ScorePopWin::resetInstance();
    AppCommonInfo::appCommonInfo()->setUserLogin(false);
    playSongs(19);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 0);
    playSongs(1);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 1);

    // "Later" holds the prompt back for a day; every counted song resets the count meanwhile.
    ScorePopWin::scorePopwin()->answer(2);
    EXPECT_TRUE(ConfigProtocol::isVerTodayNoPopScoreWin());
    playSongs(25);
    EXPECT_EQ(ScorePopWin::scorePopwin()->songPlayCount(), 0);
    // One second more than a day (86400 s), so the hold has just ended. Twenty songs then bring
    // the second prompt of this instance.
    clock->advance(86401 * 1000LL);
    playSongs(20);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 2);

    // "Never" ends the prompts for good; the region flag must be 1 to count at all.
    ScorePopWin::scorePopwin()->answer(1);
    playSongs(40);
    EXPECT_EQ(ScorePopWin::scorePopwin()->shownCount(), 2);
}

TEST_F(ScorePopWinTest, ConfiguredVersionWithoutPrompt)
{
    // The list names two versions and the running one, 1100, is among them, so songs are not even
    // counted.
    configure("<unpopwin>1000,1100</unpopwin>", false);
    EXPECT_TRUE(ScorePopWin::scorePopwin()->isNoPopWin());
    playSongs(20);
    EXPECT_EQ(ScorePopWin::scorePopwin()->songPlayCount(), 0);
}

TEST_F(ScorePopWinTest, RemoteControlInTheAlert)
{
    QStringList posted;
    const auto center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {"playorstop", "nextmusic", "premusic"})
        center->addObserver(name, this, [&posted](const QString& n, const QVariantMap&) { posted << n; });
    MXUIAlertView alert(QStringLiteral("t"), QStringLiteral("m"), nullptr, QStringLiteral("c"));
    // Six subtypes give five notifications, so one of them is accepted without a post.
    for (const int subtype : {100, 101, 102, 103, 104, 105})
        alert.remoteControlReceivedWithEvent(MXUIAlertView::kRemoteControlEvent, subtype);
    // An event of another type is refused even with a known subtype, and the list checked next
    // shows that it posted nothing.
    EXPECT_FALSE(alert.remoteControlReceivedWithEvent(1, 104));
    EXPECT_EQ(posted, QStringList({"playorstop", "playorstop", "playorstop", "nextmusic", "premusic"}));
    // The observers write to a local list, so they must be gone before it is.
    center->removeObserver(this);
}
