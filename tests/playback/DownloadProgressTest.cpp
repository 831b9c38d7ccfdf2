/*
 * Checks on a hand-advanced clock how the download-progress singleton counts stalls, sums
 * buffering time and ends its timer. The singleton reads the fixture's byte counts through one
 * callback and reports growth through another, so a test changes received and then calls ticks().
 * The clock is installed before the timer starts, so that the timer runs on it.
 */
#include "playback/DownloadProgress.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

class DownloadTicks : public ::testing::Test {
protected:
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    DownloadProgress::Received received{0, 1000};
    int announced = 0;

    void SetUp() override
    {
        platform::Clock::setInstance(clock);
        DownloadProgress::reset();
        DownloadProgress::instance()->setSource([this] { return received; }, [this] { ++announced; });
        DownloadProgress::instance()->songRequested(clock->nowSeconds());
        DownloadProgress::instance()->startCacheProgressTimer();
    }
    void TearDown() override
    {
        // The callbacks capture the fixture, so the singleton is reset while the fixture still
        // exists.
        DownloadProgress::reset();
        platform::Clock::setInstance(nullptr);
    }
    void ticks(int n) { clock->advance(200 * n); }
};

TEST_F(DownloadTicks, AStallCountsOnceAfterTwoSecondsWithoutBytes)
{
    const auto progress = DownloadProgress::instance();
    struct Step {
        int stalledTicks;
        unsigned stallsAfter;
    };
    // Nine ticks count nothing, ten count one, a long stall still one; bytes in between start anew.
    for (const Step& s : {Step{9, 0}, Step{10, 1}, Step{50, 2}}) {
        received.length += 100;
        ticks(1);
        // The tick above sees the new bytes; of these, nine make 1.8 s and ten reach the 2 s
        // limit.
        ticks(s.stalledTicks);
        EXPECT_EQ(progress->bufferTimes(), s.stallsAfter) << s.stalledTicks;
    }
    EXPECT_EQ(announced, 3); // once per increase of the received bytes
    // Ticks that bring bytes count too: (1 + 9) + (1 + 10) + (1 + 50) = 72, or 14.4 s.
    EXPECT_NEAR(progress->bufferTime(), 0.2 * 72, 0.01);

    // A complete download no longer measures.
    received.length = received.total;
    // Twenty ticks are 4 s, enough for a third stall if measuring went on.
    ticks(20);
    EXPECT_EQ(progress->bufferTimes(), 2u);
    EXPECT_NEAR(progress->bufferTime(), 0.2 * 72, 0.01);
}

TEST_F(DownloadTicks, ALocalSongEndsTheTimerWithOneNotice)
{
    int finished = 0;
    platform::NotificationCenter::defaultCenter()->addObserver("cache_progress_finished", this,
                                                               [&](const QString&, const QVariantMap&) { ++finished; });
    const auto progress = DownloadProgress::instance();
    progress->startCacheProgressTimer(); // a second start changes nothing
    progress->stopCacheProgressTimerWhenPlayLocal();
    progress->stopCacheProgressTimerWhenPlayLocal();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(progress->isRunning());
    received.length = 500;
    ticks(5);
    EXPECT_EQ(announced, 0);
    // The observer writes to a local variable, so it has to go before the test returns.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}
