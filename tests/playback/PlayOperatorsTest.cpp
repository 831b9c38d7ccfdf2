#include "QueueFixture.h"

#include "platform/AppThreads.h"
#include "platform/ManualClock.h"
#include "playback/PlayOperators.h"
#include "support/ProcessEvents.h"

#include <thread>

using Operators = QueueFixture;

TEST_F(Operators, SongsAndSongEndsReachTheEngineOnTheMainThread)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const auto s = song("radio");
    std::atomic<bool> done{false};
    std::thread caller([&] {
        PlayOperators::playFileToMainThread(nullptr, true);
        PlayOperators::playFileToMainThread(s, true);
        PlayOperators::playNextOnlineFileByThread();
        done = true;
    });
    // The caller sleeps a second of the clock before the end is announced.
    std::thread ticker([&] {
        while (clock->sleepingThreads() == 0 && !done)
            std::this_thread::yield();
        clock->advance(1000);
    });
    // The caller goes on as soon as each is posted; the main thread runs them in their order.
    EXPECT_TRUE(processEventsUntil([&] { return done.load() && !engine.calls().isEmpty(); }));
    caller.join();
    ticker.join();
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(engine.plays()[0].song, s);
    EXPECT_TRUE(engine.plays()[0].online);
    EXPECT_EQ(engine.calls(), QStringList{"state 6"});
    platform::Clock::setInstance(nullptr);
}

// Asked on the main thread, the song's end comes a second later without holding the main thread
// that second; the application's end meanwhile cuts the second short and announces nothing.
TEST_F(Operators, TheSecondBeforeASongEndsLeavesTheMainThreadFree)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    PlayOperators::playNextOnlineFileByThread();
    EXPECT_TRUE(engine.calls().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() == 1; }));
    clock->advance(1000);
    EXPECT_TRUE(processEventsUntil([&] { return engine.calls() == QStringList{"state 6"}; }));

    PlayOperators::playNextOnlineFileByThread();
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() == 1; }));
    platform::AppThreads::joinAll();
    EXPECT_EQ(clock->sleepingThreads(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.calls(), QStringList{"state 6"});
    platform::Clock::setInstance(nullptr);
}

TEST_F(Operators, FileValueInMebibytes)
{
    EXPECT_FLOAT_EQ(PlayOperators::getFileValue(0), 0.01f);
    EXPECT_FLOAT_EQ(PlayOperators::getFileValue(1048576), 1.0f);
    EXPECT_FLOAT_EQ(PlayOperators::getFileValue(3 * 1048576 / 2), 1.5f);
}
