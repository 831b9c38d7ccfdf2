// Operations of the engine that nothing in the application calls yet, through the engine itself.
#include "EngineFixture.h"

#include "foundation/fileengine.h"
#include "platform/ManualClock.h"
#include "playback/PlayManager.h"
#include "playback/PlayState.h"

namespace {

// Uses the fixture's real engine and fake service; tests that depend on timers switch to a manual
// clock themselves.
class EngineExtras : public EngineFixture {
protected:
    // At twice real time a 10 s song takes about 5 s, so it is still streaming when a test closes
    // it.
    double speed() const override { return 2; }

    // Call this before starting a timer that the test means to advance. The base TearDown puts the
    // default clock back.
    void useManualClock()
    {
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setInstance(clock);
    }
    int progressPosts() const
    {
        // The observer that appends positions takes the same mutex, since posts may come from
        // other threads.
        std::lock_guard<std::mutex> l(mutex);
        return int(positions.size());
    }

    // Null until useManualClock() is called.
    std::shared_ptr<platform::ManualClock> clock;
};

TEST_F(EngineExtras, FieldsAndFlagsKeepWhatTheyAreGiven)
{
    engine->setCasualListName(QString());
    // A null QString also compares equal to "", so the comparison below could not tell the two
    // apart; this line shows that null was turned into an empty string.
    EXPECT_FALSE(engine->casualListName().isNull());
    EXPECT_EQ(engine->casualListName(), "");
    engine->setCasualListName("华语");
    EXPECT_EQ(engine->casualListName(), "华语");

    engine->setPlayMode(1);
    engine->setPlayMode(2);
    // Setting a mode moves the one before it into prePlayMode: after 1 and then 2, the previous
    // mode is 1.
    EXPECT_EQ(engine->prePlayMode(), 1);
    EXPECT_EQ(engine->playMode(), 2);

    engine->setBitRate(128000);
    EXPECT_EQ(engine->bitRate(), 128000u);

    struct Flag {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> get;
    };
    const QList<Flag> flags{
        {"nextOnlineSong", [&](bool on) { engine->setNextOnlineSong(on); }, [&] { return engine->isNextOnlineSong(); }},
        {"stopForPhoneCall", [&](bool on) { engine->setStopForPhoneCall(on); },
         [&] { return engine->IsStopForPhoneCall(); }},
        {"stopForOutputDeviceMoved", [&](bool on) { engine->setStopForOutputDeviceMoved(on); },
         [&] { return engine->isStopForOutputDeviceMoved(); }},
        {"randomPlay", [&](bool on) { engine->setRandomPlay(on); }, [&] { return engine->IsRandomPlay(); }},
    };
    // Going on and off again shows that the setter stores its argument rather than just raising
    // the flag.
    for (const Flag& f : flags) {
        EXPECT_FALSE(f.get()) << f.name;
        f.set(true);
        EXPECT_TRUE(f.get()) << f.name;
        f.set(false);
        EXPECT_FALSE(f.get()) << f.name;
    }

    // No stream: idle, not waiting, and the stream fields are empty.
    EXPECT_TRUE(engine->isIdle());
    EXPECT_FALSE(engine->isWaiting());
    EXPECT_EQ(engine->onlinePlayerState(), musicplayengine::AS_INITIALIZED);
    EXPECT_TRUE(engine->httpHeaders().isEmpty());
    EXPECT_EQ(engine->seekBytesOffset(), 0);

    fileengine::InitPath();
    EXPECT_EQ(musicplayengine::cacheMusicName("a.mp3"), fileengine::GetDocumentPath() + "/mxcache/a.mp3");
}

// The second next-song timer announces the end of the song after 2 s; the thread form at once.
TEST_F(EngineExtras, NextSongOperationsAnnounceTheEndOfTheSong)
{
    useManualClock();
    engine->threadToPlayNextBeta();
    clock->advance(1999);
    // Delivers anything already queued for the main thread, so that the check below would see an
    // announcement made too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawState(PlayStateSongOver));
    // Completes the 2000 ms.
    clock->advance(1);
    EXPECT_TRUE(waitForState(PlayStateSongOver));

    {
        std::lock_guard<std::mutex> l(mutex);
        // Without this the next wait would succeed at once on the state recorded from the timer.
        states.clear();
    }
    engine->tellToNextSong();
    EXPECT_TRUE(waitForState(PlayStateSongOver));

    const void* object = nullptr;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "ASStatusChangedNotification", this,
        [&](const QString&, const QVariantMap& info) { object = info.value("object").value<void*>(); });
    // The result is checked with no events processed in between, so the notification has to be
    // delivered before this call returns.
    engine->mainThreadStateNotification();
    EXPECT_EQ(object, engine.get());
}

// The older progress timer posts every 0.01 s until it is stopped; the two progress procedures
// post the engine's position, or the position given, with the song's duration.
TEST_F(EngineExtras, TheOlderProgressTimerPostsUntilStopped)
{
    useManualClock();
    engine->setMusicDuration(200);
    engine->startIpodMusicProgressTimer();
    engine->startIpodMusicProgressTimer(); // one timer, however often started
    clock->advance(50);
    // 50 ms at one post per 10 ms gives 5; a second timer would have made it 10.
    EXPECT_EQ(progressPosts(), 5);
    engine->stopMusicProgresssTimer();
    clock->advance(50);
    EXPECT_EQ(progressPosts(), 5);

    engine->avPlayerProgressProcToUI(12.5);
    // This is the sixth post, read without waiting.
    EXPECT_EQ(positionsSeen().last(), 12.5);
    engine->avPlayerProgressProc();
    // The seventh post (5 + 1 + 1) may arrive later, so events are processed until it does.
    EXPECT_TRUE(processEventsUntil([&] { return progressPosts() == 7; }));
}

// Closing the stream's parts stops the song that streams, and its threads end first.
TEST_F(EngineExtras, ClosingTheStreamPartsStopsTheSongUnderWay)
{
    service.serveFile(QStringLiteral("/songs/a.mp3"), ToneFiles::mp3(10));
    // The tracker has to know the address before prePlay, which looks the song up.
    routeTracker(service.url(QStringLiteral("/songs/a.mp3")), 10);
    engine->prePlay(onlineSong(QStringLiteral("a"), 10), true);
    // Once the first sound is reported the stream is open, so its headers and buffer can be
    // examined.
    ASSERT_TRUE(waitForState(PlayStateFirstSound)) << describe();
    EXPECT_FALSE(engine->httpHeaders().isEmpty());
    EXPECT_GT(engine->bufferSize(), 0u);
    EXPECT_LE(engine->bufferFilledSize(), engine->bufferSize());
    EXPECT_FALSE(engine->isIdle());

    engine->closeStreamPlayComponent();
    EXPECT_TRUE(engine->isIdle()) << describe();
    EXPECT_FALSE(engine->isPlaying());
    const double heard = capture->seconds();
    // The condition is never true, so this simply runs events for 300 ms. A thread still feeding
    // the sink at double speed could add about 0.6 s, far beyond the 0.05 s allowed below.
    processEventsUntil([] { return false; }, 300);
    EXPECT_NEAR(capture->seconds(), heard, 0.05);
    // A song that is closed midway must not be announced as over.
    EXPECT_FALSE(sawState(PlayStateSongOver)) << describe();
}

} // namespace
