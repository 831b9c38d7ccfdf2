#include "EngineFixture.h"
#include "MemoryBound.h"
#include "ReferenceDecode.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "settings/ServiceFixture.h"
#include "support/SettleWork.h"
#include "support/StatisticService.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"
#include "platform/AppHome.h"
#include "platform/ManualClock.h"
#include "playback/EnginePlayControl.h"
#include "playback/HttpReadStream.h"
#include "playback/PlayManager.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/PreCache.h"
#include "playback/RecentPlayList.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticMgr.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <memory>
#include <optional>

namespace {

// Files the process holds open under dir (a song's bytes beyond the memory bound go to one).
int openFilesUnder(const QString& dir)
{
    int open = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().startsWith(dir))
            ++open;
    return open;
}

// A song answered in pieces with a pause between them.
FakeService::Reply slowly(const QByteArray& body, int chunkSize, int chunkDelayMs, qint64 dropAfter = -1)
{
    FakeService::Reply reply;
    reply.body = body;
    reply.contentType = "audio/mpeg";
    reply.chunkSize = chunkSize;
    reply.chunkDelayMs = chunkDelayMs;
    reply.dropAfter = dropAfter;
    return reply;
}

struct Format {
    const char* name;
    const char* file; // in the test media
    double seconds;
};

class PlaysToTheEnd : public EngineFixture, public ::testing::WithParamInterface<Format> {};

TEST_P(PlaysToTheEnd, announcesEveryStateAndDeliversTheWholeSong)
{
    const Format f = GetParam();
    const QByteArray file = ToneFiles::read(QString::fromLatin1(f.file));
    ASSERT_FALSE(file.isEmpty());
    const QString path = QStringLiteral("/songs/") + QString::fromLatin1(f.file);
    service.serveFile(path, file);
    routeTracker(service.url(path), f.seconds);

    engine->prePlay(onlineSong(QStringLiteral("tone"), f.seconds), true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_TRUE(settleWork());

    EXPECT_EQ(mainStates(),
              (QList<int>{PlayStateStopped, PlayStateSongChosen, PlayStateSongStarts, PlayStateBufferBegins,
                          PlayStatePlaying, PlayStateFirstSound, PlayStateSongOver}));
    // Fetched once and every frame heard once, whatever the sizes of its packets.
    EXPECT_EQ(service.requestsTo(path).size(), 1);
    EXPECT_NEAR(capture->seconds(), f.seconds, f.seconds * 0.01);
    // ... and they are the very samples FFmpeg decodes from the file.
    const QVector<qint16> expected = referenceDecode(ToneFiles::path(QString::fromLatin1(f.file)));
    ASSERT_FALSE(expected.isEmpty());
    {
        std::lock_guard l(capture->mutex);
        const auto [heard, want] =
            std::mismatch(capture->samples.begin(), capture->samples.end(), expected.begin(), expected.end());
        EXPECT_TRUE(heard == capture->samples.end() && want == expected.end())
            << capture->samples.size() << " samples heard, " << expected.size() << " decoded from the file, first "
            << "difference at " << (heard - capture->samples.begin());
    }
    EXPECT_TRUE(infosSeen().contains(PlayInfoTitleChanged));

    // The song request identifies the client to the operator's proxy, signed with its salt.
    const QList<FakeService::Request> asked = service.requestsTo(path);
    ASSERT_FALSE(asked.isEmpty());
    const QStringList parts = asked.first().headers.value(QStringLiteral("mx-proxy-uni")).split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 6);
    const QString identity = QStringList(parts.mid(0, 4)).join(QLatin1Char('|'));
    EXPECT_EQ(identity, QStringLiteral("union|0|(null)|") + StatisticInfo::udid());
    EXPECT_EQ(parts[4], NSStringMD5::md5(identity + QStringLiteral("817zemia")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(parts[5]).hasMatch());

    // A one-second song sounds for a tenth of a second at the sink's pace: too short to judge.
    if (f.seconds < 2)
        return;
    const QList<double> pos = positionsSeen();
    ASSERT_GE(pos.size(), 3);
    EXPECT_GT(*std::max_element(pos.begin(), pos.end()), 0.5);
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
}

INSTANTIATE_TEST_SUITE_P(Formats, PlaysToTheEnd,
                         ::testing::Values(Format{"mp3", "tone_4s.mp3", 4.0}, Format{"m4a", "tone_8s.m4a", 8.0},
                                           Format{"shorterThanTheStartRule", "tone_1s.mp3", 1.0},
                                           Format{"vbrMp3", "vbr_q0.mp3", 6.0},
                                           Format{"vbrMp3LowRate", "vbr_q4_22k.mp3", 6.0},
                                           Format{"vbrM4a", "vbr_q2.m4a", 6.0}),
                         [](const auto& named) { return std::string(named.param.name); });

class EngineControls : public EngineFixture {
protected:
    double speed() const override { return 2; }

    void playTone(int seconds)
    {
        service.serveFile(QStringLiteral("/songs/a.mp3"), ToneFiles::mp3(seconds));
        routeTracker(service.url(QStringLiteral("/songs/a.mp3")), seconds);
        engine->prePlay(onlineSong(QStringLiteral("a"), seconds), true);
        ASSERT_TRUE(waitForState(PlayStateFirstSound)) << describe();
    }
};

TEST_F(EngineControls, pauseHoldsTheSoundAndResumeGoesOn)
{
    playTone(6);
    engine->pauseAudio();
    EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED);
    ASSERT_TRUE(waitForState(PlayStatePaused));
    processEventsUntil([] { return false; }, 100);
    const double held = engine->audioCurrentTime();
    processEventsUntil([] { return false; }, 300);
    EXPECT_NEAR(engine->audioCurrentTime(), held, 0.05);

    engine->playAudio();
    EXPECT_EQ(engine->state(), musicplayengine::AS_PLAYING);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000));
    const QList<int> s = mainStates();
    EXPECT_EQ(s.mid(s.indexOf(PlayStatePaused)), (QList<int>{PlayStatePaused, PlayStatePlaying, PlayStateSongOver}));
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_EQ(offMainPositions, 0);
}

// The decode thread reads ahead of the queue: in a short song it reaches the end of the data
// while the song has seconds left to play. That end is not yet the song's: paused there, the song
// stays paused (a stopping song would refuse the pause), and played again it plays on to its end,
// every frame heard once.
TEST_F(EngineControls, aSongPausedAfterItsEndWasReadStaysPausedAndPlaysOn)
{
    playTone(3);
    ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
    engine->pauseAudio();
    EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
    ASSERT_TRUE(waitForState(PlayStatePaused)) << describe();
    const double held = engine->audioCurrentTime();
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
    EXPECT_NEAR(engine->audioCurrentTime(), held, 0.05);

    engine->playAudio();
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000)) << describe();
    EXPECT_NEAR(capture->seconds(), 3.0, 0.03);
}

TEST_F(EngineControls, seekWithinTheReceivedSongMovesThePosition)
{
    playTone(8);
    ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
    engine->setAudioCurTime(6.0);
    ASSERT_TRUE(processEventsUntil([&] { return engine->audioCurrentTime() >= 6.0; })) << describe();
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000)) << describe();
    // The skipped part was never played.
    EXPECT_LT(capture->seconds(), 6.0);
}

// Close to the end fewer packets are left than start the queue: whether they fill whole buffers
// or not, the rest plays and the song ends. One packet apart, the seeks leave every count of
// packets in the last buffer, none included.
TEST_F(EngineFixture, seeksCloseToTheEndPlayTheRestAndEnd)
{
    service.serveFile(QStringLiteral("/songs/a.mp3"), ToneFiles::mp3(8));
    routeTracker(service.url(QStringLiteral("/songs/a.mp3")), 8);
    for (int i = 0; i < 17; ++i) {
        const double to = 7.0 + i * 1152.0 / 44100;
        SCOPED_TRACE(to);
        const int ends = int(statesSeen().count(PlayStateSongOver));
        const int starts = int(statesSeen().count(PlayStateFirstSound));
        // A song of its own each time: a song heard to its end is played from the cache next.
        engine->prePlay(onlineSong(QStringLiteral("a%1").arg(i), 8), true);
        ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateFirstSound) > starts; }, 10000))
            << describe();
        ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
        engine->setAudioCurTime(to);
        ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > ends; }, 10000))
            << describe();
    }
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
}

TEST_F(EngineControls, seekBeyondTheReceivedBytesDoesNothing)
{
    // The song arrives slowly: the end has not been received when the seek is asked for.
    const QByteArray file = ToneFiles::mp3(6);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/slow.mp3"), slowly(file, file.size() / 2, 3000));
    routeTracker(service.url(QStringLiteral("/songs/slow.mp3")), 6);
    engine->prePlay(onlineSong(QStringLiteral("slow"), 6), true);
    ASSERT_TRUE(waitForState(PlayStateFirstSound));
    engine->seekToTime(5.5);
    processEventsUntil([] { return false; }, 300);
    // Within the first half, the only one received for the next seconds, however far the song
    // got while a busy machine came back here: it plays on there, or waits there for the rest.
    EXPECT_LT(engine->audioCurrentTime(), 3.1) << describe();
    const int state = engine->state();
    EXPECT_TRUE(state == musicplayengine::AS_PLAYING || state == musicplayengine::AS_BUFFERING) << describe();
}

TEST_F(EngineControls, stopByTheUserEndsWithState23AndNoSongEnd)
{
    playTone(6);
    engine->stopAudio();
    ASSERT_TRUE(waitForState(PlayStateStopped));
    processEventsUntil([&] { return sawState(PlayStateUserStopped); });
    const QList<int> s = mainStates();
    EXPECT_TRUE(s.mid(s.indexOf(PlayStateFirstSound)).contains(PlayStateUserStopped)) << describe();
    EXPECT_FALSE(s.contains(PlayStateSongOver));
    EXPECT_EQ(engine->state(), musicplayengine::AS_INITIALIZED);
    EXPECT_EQ(engine->curPlaySongInfo(), nullptr);
}

// The decode side reads the end of a short song at once and, once fewer than kQueuedPackets are
// queued, hands the queue its last buffer: the last 1.7 s of every song play out from there.
// Pause and seek answer there as anywhere else in the song (the remote control's Stop, made of
// the two, in RemoteControlTest). At the pace of real time, so that a busy machine still finds the
// song in those seconds.
class TheEndOfASong : public EngineControls {
protected:
    double speed() const override { return 1; }

    // The 3 s song plays its last buffers: its end has been read and queued.
    bool playsItsLastBuffers()
    {
        playTone(3);
        return processEventsUntil([&] { return engine->state() == musicplayengine::AS_STOPPING; });
    }
    // No sound reaches the sink, and the song stays paused where it is, for longer than the rest
    // of the song would play.
    void staysPausedAt(double position)
    {
        processEventsUntil([] { return false; }, 100);
        const qint64 heard = capture->frames();
        processEventsUntil([] { return false; }, 2000);
        EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
        EXPECT_NEAR(engine->audioCurrentTime(), position, 0.05);
        EXPECT_EQ(capture->frames(), heard);
        EXPECT_FALSE(sawState(PlayStateSongOver));
    }
    QList<int> statesFromThe(int state) const
    {
        const QList<int> s = mainStates();
        return s.mid(s.lastIndexOf(state));
    }
};

// Paused there, the song holds; played again, it ends as any song does, every frame heard once.
TEST_F(TheEndOfASong, aPauseHoldsItAndPlayEndsIt)
{
    ASSERT_TRUE(playsItsLastBuffers()) << describe();
    engine->pauseAudio();
    ASSERT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
    ASSERT_TRUE(waitForState(PlayStatePaused)) << describe();
    const double held = engine->audioCurrentTime();
    EXPECT_GT(held, 1.0);
    staysPausedAt(held);

    engine->playAudio();
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    EXPECT_EQ(statesFromThe(PlayStatePaused), (QList<int>{PlayStatePaused, PlayStatePlaying, PlayStateSongOver}));
    EXPECT_NEAR(capture->seconds(), 3.0, 0.03);
}

// Its position goes on with the sound to the song's end, and the positions posted meanwhile
// follow it: they never run ahead of it, nor past the song's length.
TEST_F(TheEndOfASong, itsPositionGoesOnToTheEnd)
{
    ASSERT_TRUE(playsItsLastBuffers()) << describe();
    const double first = engine->audioCurrentTime();
    double last = first;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            if (engine->state() != musicplayengine::AS_STOPPING)
                return true;
            last = std::max(last, engine->audioCurrentTime());
            return false;
        }))
        << describe();
    EXPECT_GT(last, first) << "the position stood still while the last buffers played";
    EXPECT_LE(last, 3.05);
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    const QList<double> pos = positionsSeen();
    ASSERT_FALSE(pos.isEmpty());
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
    EXPECT_LE(*std::max_element(pos.begin(), pos.end()), 3.05);
}

// Moved back there, the song plays the rest again from the new place and ends once. Its sound
// plays in real time, so wherever a busy main thread first sees it playing after the move, its
// position is no further than 0.2 s plus the time since the move; left where it was, it would be
// past 1.3 s plus that time. A main thread that first looks after the song has ended sees the
// rest in the sound alone.
TEST_F(TheEndOfASong, aSeekBackPlaysOnFromThere)
{
    ASSERT_TRUE(playsItsLastBuffers()) << describe();
    EXPECT_TRUE(engine->canSeek());
    const double written = capture->seconds();
    QElapsedTimer sinceTheMove;
    sinceTheMove.start();
    engine->setAudioCurTime(0.2);
    std::optional<double> seenAt;
    double bound = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        if (engine->state() == musicplayengine::AS_PLAYING) {
            seenAt = engine->audioCurrentTime();
            bound = 0.2 + double(sinceTheMove.nsecsElapsed()) / 1e9 + 0.05;
        }
        return seenAt || sawState(PlayStateSongOver);
    })) << describe();
    if (seenAt) {
        EXPECT_GE(*seenAt, 0.15) << describe();
        EXPECT_LE(*seenAt, bound) << describe();
    }
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    EXPECT_GE(capture->seconds() - written, 2.75) << "the last 2.8 s are heard after the seek";
    EXPECT_EQ(statesSeen().count(PlayStateSongOver), 1);
}

// A paused song moved to half a second before its end (fewer packets than start the queue) stays
// paused there; played, it plays that half second and ends.
TEST_F(TheEndOfASong, aPausedSeekCloseToItStaysPausedThere)
{
    playTone(3);
    ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
    engine->pauseAudio();
    ASSERT_TRUE(waitForState(PlayStatePaused)) << describe();
    engine->setAudioCurTime(2.5);
    ASSERT_TRUE(processEventsUntil([&] {
        // The position moves with the seek; the song is paused again after it.
        return std::abs(engine->audioCurrentTime() - 2.5) < 0.05 && engine->state() == musicplayengine::AS_PAUSED;
    })) << describe();
    const double written = capture->seconds();
    staysPausedAt(2.5);

    engine->playAudio();
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    EXPECT_NEAR(capture->seconds() - written, 0.5, 0.05);
}

// The system's output asks the main thread as its sink is made (whether there is a device), and
// the main thread takes the engine lock (a position, a remote control asking whether the song can
// seek): the sink is made with that lock free. Made under it, the two threads waited for each
// other for good.
TEST_F(EngineControls, theSongsSinkIsMadeWithTheEngineLockFree)
{
    std::atomic<int> answered{0}, unanswered{0};
    platform::AudioSink::setFactory([&, make = platform::CaptureAudioSink::factory(capture, speed())] {
        auto asked = std::make_shared<std::promise<void>>();
        std::future<void> answer = asked->get_future();
        platform::postToMain([this, asked] {
            engine->lastErrorCode();
            asked->set_value();
        });
        // Bounded, so that a sink made under the lock fails the test instead of hanging it.
        ++(answer.wait_for(std::chrono::milliseconds(kPatientWaitMs)) == std::future_status::ready ? answered
                                                                                                   : unanswered);
        return make();
    });
    playTone(2);
    EXPECT_GE(answered, 1);
    EXPECT_EQ(unanswered, 0) << "the main thread waited for the engine lock while the sink was made";
}

// The engine's threads are joined by the main thread (a stop, a station tapped over a song): a
// call on the main thread that one of them waited for would wait for a thread waiting for it.
// Under the tests such a call ends the process at once, naming the thread; here the sink's making,
// which once asked the main thread whether a device was there.
TEST_F(EngineControls, aWaitedMainThreadCallFromAnEngineThreadFailsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto playWaitingSink = [this] {
        platform::AudioSink::setFactory([make = platform::CaptureAudioSink::factory(capture, speed())] {
            platform::performOnMain([] {}, true);
            return make();
        });
        playTone(2);
    };
    EXPECT_DEATH(playWaitingSink(), "from a thread that holds the engine's (network|decode) thread");
}

// A place where an engine thread is held once, when armed; until released, or for the tests'
// patient bound.
class HoldPoint {
public:
    // On the engine's thread.
    void holdIfArmed()
    {
        std::unique_lock l(m_mutex);
        if (!std::exchange(m_armed, false))
            return;
        m_held = true;
        m_change.wait_for(l, std::chrono::milliseconds(kPatientWaitMs), [&] { return m_released; });
    }
    void arm()
    {
        std::lock_guard l(m_mutex);
        m_armed = true;
        m_held = false;
        m_released = false;
    }
    bool held() const
    {
        std::lock_guard l(m_mutex);
        return m_held;
    }
    void release()
    {
        std::lock_guard l(m_mutex);
        m_released = true;
        m_change.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_armed = false;
    bool m_held = false;
    bool m_released = false;
};

// Holds the decode thread once, where it hands over the end of a song's data, before or after the
// last buffer.
class EndOfDataHold {
public:
    explicit EndOfDataHold(bool afterTheLastBuffer)
    {
        musicplayengine::setEndOfDataHook([point = m_point, afterTheLastBuffer](bool handedOver) {
            if (handedOver == afterTheLastBuffer)
                point->holdIfArmed();
        });
    }
    ~EndOfDataHold()
    {
        release();
        musicplayengine::setEndOfDataHook({});
    }
    // The next end of data is held.
    void arm() { m_point->arm(); }
    bool held() const { return m_point->held(); }
    void release() { m_point->release(); }

private:
    std::shared_ptr<HoldPoint> m_point = std::make_shared<HoldPoint>();
};

// Watches the steps of the seeks: the places seeks were carried out to, and whether the decode
// thread waited at the end of the data for one asked for; armed, the network thread is held as
// it takes the next request, before carrying it out.
class SeekWatch {
public:
    using Step = musicplayengine::SeekStep;
    SeekWatch()
    {
        musicplayengine::setSeekHook([state = m_state](Step step, double seconds) {
            if (step == Step::Taken) {
                state->hold.holdIfArmed();
                return;
            }
            std::lock_guard l(state->mutex);
            (step == Step::CarriedOut ? state->carriedOut : state->awaited).append(seconds);
        });
    }
    ~SeekWatch()
    {
        release();
        musicplayengine::setSeekHook({});
    }
    void armTheNextTaken() { m_state->hold.arm(); }
    bool taken() const { return m_state->hold.held(); }
    void release() { m_state->hold.release(); }
    bool carriedOutTo(double seconds) const
    {
        std::lock_guard l(m_state->mutex);
        return m_state->carriedOut.contains(seconds);
    }
    bool awaitedAtTheEnd() const
    {
        std::lock_guard l(m_state->mutex);
        return !m_state->awaited.isEmpty();
    }

private:
    struct State {
        HoldPoint hold;
        std::mutex mutex;
        QList<double> carriedOut;
        QList<double> awaited;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The 6 s song, received whole and paused, moved into its last half second: the decode thread,
// which reads that end at once, is held where it hands it over.
class PausedNearTheEnd : public EngineControls {
protected:
    void moveAndHoldTheEnd(double firstMove, bool afterTheLastBuffer)
    {
        hold = std::make_unique<EndOfDataHold>(afterTheLastBuffer);
        ASSERT_NO_FATAL_FAILURE(playTone(6));
        ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
        engine->pauseAudio();
        ASSERT_TRUE(waitForState(PlayStatePaused)) << describe();
        hold->arm();
        engine->setAudioCurTime(firstMove);
        ASSERT_TRUE(processEventsUntil([&] { return hold->held(); })) << describe();
    }

    // Moved last to 0.5 s, the song stands paused there and, played, plays all the rest.
    void standsAtHalfASecondAndPlaysTheRest()
    {
        ASSERT_TRUE(processEventsUntil([&] {
            return (std::abs(engine->audioCurrentTime() - 0.5) < 0.05 && engine->state() == musicplayengine::AS_PAUSED)
                || engine->errorCode() != musicplayengine::AS_NO_ERROR;
        })) << describe();
        EXPECT_EQ(engine->errorCode(), musicplayengine::AS_NO_ERROR) << describe();

        const double written = capture->seconds();
        engine->playAudio();
        ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
        EXPECT_NEAR(capture->seconds() - written, 5.5, 0.05) << "the rest of the song after the new place";
        EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    }

    // A test that fails with a thread held lets it go before the engine is stopped.
    void TearDown() override
    {
        seeks.release();
        if (hold)
            hold->release();
        EngineControls::TearDown();
    }

    SeekWatch seeks;
    std::unique_ptr<EndOfDataHold> hold;
};

// A paused song moved close to its end reads that end at once. Moved back while the decode thread
// hands that end over (before or after its last buffer), the song stays paused at the new place
// and, played, plays all the rest from there. The end was taken for the new place's: nothing was
// queued there yet, and the song failed ("No audio data found"), or the new place's queue started
// on the handed-over buffer, and the song ended after what was queued when it was played. Moved
// first to within a buffer of the end, the song was no longer held paused by the second move.
struct EndQueued {
    const char* name;
    double firstMove; // into the last 0.5 s of the 6 s song
    bool afterTheLastBuffer;
};

class ASeekAsTheEndIsQueued : public PausedNearTheEnd, public ::testing::WithParamInterface<EndQueued> {};

TEST_P(ASeekAsTheEndIsQueued, leavesThePausedSongAtTheNewPlaceToPlayTheRest)
{
    ASSERT_NO_FATAL_FAILURE(moveAndHoldTheEnd(GetParam().firstMove, GetParam().afterTheLastBuffer));
    engine->setAudioCurTime(0.5);
    // Carried out on the network thread: the queue emptied, the song waits for data there. (The
    // state alone cannot tell: the first move may have left the song waiting for data too.)
    ASSERT_TRUE(processEventsUntil([&] { return seeks.carriedOutTo(0.5); })) << describe();
    EXPECT_EQ(engine->state(), musicplayengine::AS_WAITING_FOR_DATA);
    hold->release();
    standsAtHalfASecondAndPlaysTheRest();
}

INSTANTIATE_TEST_SUITE_P(Moves, ASeekAsTheEndIsQueued,
                         ::testing::Values(EndQueued{"beforeTheLastBuffer", 5.5, false},
                                           EndQueued{"afterTheLastBuffer", 5.5, true},
                                           EndQueued{"withinOneBufferOfTheEnd", 5.85, false}),
                         [](const auto& named) { return std::string(named.param.name); });

// A seek asked for while the decode thread reads a moved song's data to its end waits for the
// network thread. Until it is taken, the packets parsed are dropped as the old place's: that end
// was taken for the song's, with nothing queued, and a paused song moved twice failed ("No audio
// data found") instead of standing at the last place asked for.
TEST_F(PausedNearTheEnd, theEndOfTheDataWaitsForASeekNotYetTaken)
{
    ASSERT_NO_FATAL_FAILURE(moveAndHoldTheEnd(5.5, false));
    // With the decode thread held at that end: a move that is carried out, then one that is only
    // asked for.
    engine->setAudioCurTime(5.0);
    ASSERT_TRUE(processEventsUntil([&] { return seeks.carriedOutTo(5.0); })) << describe();
    seeks.armTheNextTaken();
    engine->setAudioCurTime(0.5);
    ASSERT_TRUE(processEventsUntil([&] { return seeks.taken(); })) << describe();
    hold->release();
    ASSERT_TRUE(processEventsUntil(
        [&] { return seeks.awaitedAtTheEnd() || engine->errorCode() != musicplayengine::AS_NO_ERROR; }))
        << describe();
    seeks.release();
    standsAtHalfASecondAndPlaysTheRest();
}

// The song asked for first trickles in far too slowly to start (its queue starts on some 26 KB):
// until the road of the second request stops it, however long that takes on a busy machine, it
// still buffers.
TEST_F(EngineFixture, aNewSongAskedForWhileOneBuffersIsTheOnlyOneThatPlays)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/first.mp3"), slowly(ToneFiles::mp3(4), 1000, 500));
    service.serveFile(QStringLiteral("/songs/second.mp3"), ToneFiles::mp3(2));
    service.route(QStringLiteral("GET"), QStringLiteral("/i/"), [&](const FakeService::Request& r) {
        const bool first = r.query.value(QStringLiteral("hash")).startsWith(QLatin1String("first"));
        QJsonObject o{
            {"status", 1},
            {"url", service.url(first ? QStringLiteral("/songs/first.mp3") : QStringLiteral("/songs/second.mp3"))},
            {"timeLength", first ? 4 : 2}};
        FakeService::Reply reply = FakeService::Reply::json(QJsonDocument(o).toJson());
        reply.headers.insert("Connection", "close");
        return reply;
    });

    SongInfoPtr first = onlineSong(QStringLiteral("first"), 4);
    SongInfoPtr second = onlineSong(QStringLiteral("second"), 2);
    engine->prePlay(first, true);
    ASSERT_TRUE(waitForState(PlayStateBufferBegins));
    engine->prePlay(second, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000)) << describe();
    EXPECT_TRUE(settleWork());

    EXPECT_EQ(engine->curPlaySongInfo(), second);
    EXPECT_EQ(statesSeen().count(PlayStateFirstSound), 1);
    EXPECT_EQ(statesSeen().count(PlayStateSongOver), 1);
    EXPECT_NEAR(capture->seconds(), 2.0, 0.02 * 2.0);
}

// The progress thread hands each post to the main thread, which may come to it late. A song that
// ended, and whose stream was cleared, meanwhile posts nothing: not the 0 of the cleared stream.
TEST_F(EngineFixture, aPostTheMainThreadComesToAfterTheSongEndedIsDropped)
{
    service.serveFile(QStringLiteral("/songs/a.mp3"), ToneFiles::mp3(4));
    routeTracker(service.url(QStringLiteral("/songs/a.mp3")), 4);
    engine->prePlay(onlineSong(QStringLiteral("a"), 4), true);
    // Sound has played: positions posted before the first samples went out are all 0, and a busy
    // machine may post several of those.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<double> pos = positionsSeen();
        return !pos.isEmpty() && pos.last() > 0;
    })) << describe();
    // The main thread turns no events until the song is over and cleared; the progress thread's
    // next post waits for it meanwhile.
    QDeadlineTimer deadline(kPatientWaitMs);
    while (engine->state() != musicplayengine::AS_INITIALIZED && !deadline.hasExpired())
        QThread::msleep(2);
    ASSERT_EQ(engine->state(), musicplayengine::AS_INITIALIZED) << describe();
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    processEventsUntil([] { return false; }, 50);
    const QList<double> pos = positionsSeen();
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end())) << pos.last();
    EXPECT_GT(pos.last(), 0);
}

// The next song's requests, to the tracker and for the song, go over the connection the last
// song came by; when the service dropped that connection just as the song was asked for, the song
// comes over a new one all the same.
TEST_F(EngineFixture, theNextSongComesOverTheLastOnesConnectionOrANewOneWhenItWasDropped)
{
    const QByteArray file = ToneFiles::mp3(1);
    service.serveFile(QStringLiteral("/songs/a.mp3"), file);
    auto askedForB = std::make_shared<std::atomic<int>>(0);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/b.mp3"), [=](const FakeService::Request&) {
        FakeService::Reply reply = FakeService::Reply::text(file);
        reply.contentType = "audio/mpeg";
        reply.closeUnanswered = (*askedForB)++ == 0;
        return reply;
    });
    // A tracker that keeps its connections open, as a service does.
    service.route(QStringLiteral("GET"), QStringLiteral("/i/"), [this](const FakeService::Request& r) {
        const QString name = r.query.value(QStringLiteral("hash")).left(1);
        QJsonObject o{
            {"status", 1}, {"url", service.url(QStringLiteral("/songs/%1.mp3").arg(name))}, {"timeLength", 1}};
        return FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    });
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        const int over = int(statesSeen().count(PlayStateSongOver));
        engine->prePlay(onlineSong(QString::fromLatin1(name), 1), true);
        ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > over; }, 10000))
            << describe();
    }
    EXPECT_FALSE(sawState(PlayStateOnlineFailed));
    const QList<FakeService::Request> a = service.requestsTo(QStringLiteral("/songs/a.mp3"));
    const QList<FakeService::Request> b = service.requestsTo(QStringLiteral("/songs/b.mp3"));
    const QList<FakeService::Request> tracker = service.requestsTo(QStringLiteral("/i/"));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 2) << "the dropped request, then the one that brought the song";
    ASSERT_EQ(tracker.size(), 2);
    EXPECT_EQ(tracker[1].remotePort, a[0].remotePort) << "the kept connection";
    EXPECT_EQ(b[0].remotePort, a[0].remotePort) << "the kept connection";
    EXPECT_NE(b[1].remotePort, a[0].remotePort) << "a new connection";
}

// Failures of the stream: each is announced as state 17 while the queue never started, and the
// list stays on the song (no next song after the next-song timer's time). A stream cut short is
// asked again from where it stopped a few times before it fails; a service that never answers
// meets the stall time-out.
struct StreamFailure {
    const char* name;
    int status;
    double cutAt;          // share of the song sent before the connection is cut; 0: whole
    bool redirect = false; // the song's address sends the client on to a missing file
    bool hang = false;     // the request is taken and never answered
    int requests = 1;      // asked for the song this often in all
};

class StreamFailures : public EngineFixture, public ::testing::WithParamInterface<StreamFailure> {
protected:
    void TearDown() override
    {
        HttpReadStream::setStallTimeout(HttpReadStream::kDefaultStallMs);
        EngineFixture::TearDown();
    }
};

TEST_P(StreamFailures, areAnnouncedAsFailedPlay)
{
    const StreamFailure f = GetParam();
    const QByteArray file = ToneFiles::mp3(4);
    FakeService::Reply reply;
    reply.status = f.status;
    reply.body = f.status == 200 ? file : QByteArray("<html>not found</html>");
    reply.contentType = "audio/mpeg";
    reply.hang = f.hang;
    if (f.cutAt > 0)
        reply.dropAfter = qint64(file.size() * f.cutAt);
    if (f.redirect)
        reply.headers.insert("Location", service.url(QStringLiteral("/songs/missing.mp3")).toUtf8());
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/bad.mp3"), reply);
    routeTracker(service.url(QStringLiteral("/songs/bad.mp3")), 4);
    HttpReadStream::setStallTimeout(300);
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);

    engine->prePlay(onlineSong(QStringLiteral("bad"), 4), true);
    // The clock moves on only as the test looks: the tries of a cut stream wait on it.
    ASSERT_TRUE(processEventsUntil([&] {
        clock->advance(1);
        return sawState(PlayStateOnlineFailed);
    })) << describe();
    EXPECT_TRUE(settleWork());
    EXPECT_FALSE(sawState(PlayStateFirstSound));
    EXPECT_FALSE(sawState(PlayStateSongOver));
    EXPECT_EQ(engine->errorCode(), musicplayengine::AS_AUDIO_DATA_NOT_FOUND);
    EXPECT_EQ(engine->lastErrorCode(), musicplayengine::AS_AUDIO_DATA_NOT_FOUND);
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/bad.mp3")), f.requests);
    EXPECT_EQ(capture->frames(), 0);
    clock->advance(5000);
    EXPECT_TRUE(settleWork());
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawState(PlayStateSongOver)) << describe();
    engine->stopAudio();
    EXPECT_EQ(engine->state(), musicplayengine::AS_INITIALIZED);
    EXPECT_EQ(engine->lastErrorCode(), musicplayengine::AS_AUDIO_DATA_NOT_FOUND) << "kept for the screens";
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamFailures,
                         ::testing::Values(StreamFailure{"httpError", 404, 0}, StreamFailure{"serverError", 500, 0},
                                           StreamFailure{"redirectToAMissingFile", 302, 0, true},
                                           StreamFailure{"noAnswer", 200, 0, false, true},
                                           // Each new request is cut at the same byte: nothing new comes, and after
                                           // three tries the stream gives up.
                                           StreamFailure{"cutEarlyEveryTime", 200, 0.2, false, false,
                                                         1 + musicplayengine::kMaxResumes}),
                         [](const auto& named) { return std::string(named.param.name); });

// Under repeat one a song that fails before it sounds is not left for the next one either.
TEST_F(EngineFixture, aFailedSongUnderRepeatOneStaysWithoutTheNextSong)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/bad.mp3"), FakeService::Reply::text("gone", 404));
    routeTracker(service.url(QStringLiteral("/songs/bad.mp3")), 4);
    engine->setPlayMode(musicplayengine::kRepeatOne);
    engine->prePlay(onlineSong(QStringLiteral("bad"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateOnlineFailed)) << describe();
    clock->advance(5000);
    EXPECT_TRUE(settleWork());
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawState(PlayStateSongOver)) << describe();
}

// A stream cut at 70 % of its announced length is asked again from the byte after the last one
// held, however the service answers the range, and the song plays whole and is kept.
struct CutAnswer {
    const char* name;
    std::function<void(FakeService::Reply&)> resumed; // how the service answers the range
};

class CutStreams : public EngineFixture, public ::testing::WithParamInterface<CutAnswer> {};

TEST_P(CutStreams, resumeFromTheLastByteHeldAndPlayWhole)
{
    const QByteArray file = ToneFiles::mp3(4);
    const qint64 cut = file.size() * 7 / 10;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/cut.mp3"), [&](const FakeService::Request& r) {
        FakeService::Reply reply;
        reply.body = file;
        reply.contentType = "audio/mpeg";
        if (r.headers.value(QStringLiteral("range")).isEmpty())
            reply.dropAfter = cut;
        else
            GetParam().resumed(reply);
        return reply;
    });
    routeTracker(service.url(QStringLiteral("/songs/cut.mp3")), 4);
    engine->prePlay(onlineSong(QStringLiteral("cut"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    const QList<FakeService::Request> asked = service.requestsTo(QStringLiteral("/songs/cut.mp3"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-%2").arg(cut).arg(file.size()));
    EXPECT_NEAR(capture->seconds(), 4.0, 0.05) << "every frame heard once";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CutStreams,
    ::testing::Values(CutAnswer{"fromTheByteAsked", [](FakeService::Reply&) {}},
                      CutAnswer{"rangeIgnored", [](FakeService::Reply& r) { r.ignoreRange = true; }},
                      CutAnswer{"fromAnEarlierByte", [](FakeService::Reply& r) { r.rangeFrom = r.body.size() / 2; }}),
    [](const auto& named) { return std::string(named.param.name); });

// A connection lost as the stream broke off at 40 % comes back after three tries: the tries are
// spread over the clock's time (at once, then 1 s and 2 s apart), and the song plays on from
// where it stopped to its end instead of ending there.
TEST_F(EngineFixture, aStreamCutWhileItsConnectionIsLostGoesOnWhenItComesBack)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    musicplayengine::setResumePause(musicplayengine::kResumePauseMs);
    const QByteArray file = ToneFiles::mp3(30);
    const qint64 cut = file.size() * 4 / 10;
    std::mutex askedMutex;
    QList<qint64> resumedAt; // the clock's time of each resume
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/lost.mp3"), [&](const FakeService::Request& r) {
        FakeService::Reply reply = slowly(file, 0, 0);
        if (r.headers.value(QStringLiteral("range")).isEmpty()) {
            reply.dropAfter = cut;
            return reply;
        }
        std::lock_guard<std::mutex> l(askedMutex);
        resumedAt.append(clock->monotonicMs());
        reply.closeUnanswered = resumedAt.size() <= 3;
        return reply;
    });
    routeTracker(service.url(QStringLiteral("/songs/lost.mp3")), 30);
    engine->prePlay(onlineSong(QStringLiteral("lost"), 30), true);
    // The clock moves on only as the test looks.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            clock->advance(50);
            return sawState(PlayStateSongOver);
        },
        30000))
        << describe();
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    EXPECT_NEAR(capture->seconds(), 30.0, 0.1) << "every frame heard once";
    EXPECT_EQ(engine->brokenOffMessage(), QString()) << "nothing to tell of a song that played whole";
    std::lock_guard<std::mutex> l(askedMutex);
    ASSERT_EQ(resumedAt.size(), 4) << "three lost, the fourth answered";
    EXPECT_GE(resumedAt[1] - resumedAt[0], musicplayengine::kResumePauseMs);
    EXPECT_GE(resumedAt[2] - resumedAt[1], 2 * musicplayengine::kResumePauseMs);
    EXPECT_GE(resumedAt[3] - resumedAt[2], 4 * musicplayengine::kResumePauseMs);
}

// A stream that breaks off at 40 % and cannot be had again ends its song, and the next one
// follows; what the screens tell of it names what went wrong, in the words of a failed request.
struct BrokenOff {
    const char* name;
    // How the resume-th resume (from 1) is answered.
    std::function<void(FakeService::Reply&, qint64 cut, int resume)> resumed;
    QString message;
    double heard; // seconds of the 30 s song heard at most (what arrived, or less when dropped)
};

class BrokenOffStreams : public EngineFixture, public ::testing::WithParamInterface<BrokenOff> {
protected:
    void TearDown() override
    {
        HttpReadStream::setStallTimeout(HttpReadStream::kDefaultStallMs);
        EngineFixture::TearDown();
    }
};

TEST_P(BrokenOffStreams, endTheSongAndSayWhy)
{
    const QByteArray file = ToneFiles::mp3(30);
    const qint64 cut = file.size() * 4 / 10;
    HttpReadStream::setStallTimeout(300);
    std::atomic<int> resumes{0};
    // The stream breaks off once the song sounds.
    std::promise<void> sounds;
    std::shared_future<void> sounding = sounds.get_future().share();
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/broken.mp3"), [&](const FakeService::Request& r) {
        FakeService::Reply reply = slowly(file, 0, 0);
        if (r.headers.value(QStringLiteral("range")).isEmpty()) {
            reply.dropAfter = cut;
            reply.beforeDrop = [sounding] { sounding.wait_for(std::chrono::seconds(20)); };
        } else {
            GetParam().resumed(reply, cut, ++resumes);
        }
        return reply;
    });
    routeTracker(service.url(QStringLiteral("/songs/broken.mp3")), 30);
    engine->prePlay(onlineSong(QStringLiteral("broken"), 30), true);
    const bool sounded = waitForState(PlayStateFirstSound);
    sounds.set_value();
    ASSERT_TRUE(sounded) << describe();
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    EXPECT_EQ(engine->brokenOffMessage(), GetParam().message);
    EXPECT_LE(capture->seconds(), GetParam().heard + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenOffStreams,
    ::testing::Values(
        BrokenOff{"serverErrorOnTheResume",
                  [](FakeService::Reply& r, qint64, int) {
                      r.status = 500;
                      r.body = "error";
                  },
                  QStringLiteral("服务器错误:500"), 12},
        BrokenOff{"connectionClosedOnTheResume", [](FakeService::Reply& r, qint64, int) { r.closeUnanswered = true; },
                  QStringLiteral("网络连接超时"), 12},
        BrokenOff{"silentResume", [](FakeService::Reply& r, qint64, int) { r.delayMs = 1500; },
                  QStringLiteral("网络连接超时"), 12},
        // Each resume brings a little more and breaks off again, then nothing more comes: what
        // arrived plays to its end.
        BrokenOff{"resumesThatGainThenStop",
                  [](FakeService::Reply& r, qint64 cut, int resume) {
                      r.dropAfter = cut + 4096 * std::min(resume, 3);
                  },
                  QStringLiteral("网络连接超时"), 12.9},
        // The resume is answered in full for a range that ends short of the song, then the
        // service has nothing beyond it: the answer's clean end is no end of the song.
        BrokenOff{"resumeAnsweredShortOfTheSong",
                  [](FakeService::Reply& r, qint64 cut, int) { r.body = r.body.left(cut + 4096); },
                  QStringLiteral("服务器错误:416"), 12.3}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(EngineControls, aStreamCutWhilePlayingEndsTheSong)
{
    const QByteArray file = ToneFiles::mp3(8);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/cut.mp3"),
                  slowly(file, file.size() / 8, 300, file.size() / 2));
    routeTracker(service.url(QStringLiteral("/songs/cut.mp3")), 8);
    engine->prePlay(onlineSong(QStringLiteral("cut"), 8), true);
    ASSERT_TRUE(waitForState(PlayStateFirstSound));
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000));
    EXPECT_FALSE(sawState(PlayStateOnlineFailed));
    EXPECT_LT(capture->seconds(), 4.5);
}

// A song far larger than what a stream may hold in memory, sent slowly: the stream holds no
// more than its bound and the song plays whole from the file beyond it.
TEST_F(EngineFixture, aSongBeyondTheMemoryBoundPlaysWholeFromAFile)
{
    constexpr int kBound = 16 * 1024;
    const MemoryBound bound(kBound);
    const QByteArray file = ToneFiles::mp3(8);
    ASSERT_GT(file.size(), 6 * kBound);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/big.mp3"), slowly(file, file.size() / 16, 20));
    routeTracker(service.url(QStringLiteral("/songs/big.mp3")), 8);
    engine->prePlay(onlineSong(QStringLiteral("big"), 8), true);
    qint64 most = 0;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            most = std::max(most, engine->streamMemoryHeld());
            return sawState(PlayStateSongOver);
        },
        20000))
        << describe();
    EXPECT_LE(most, kBound);
    EXPECT_NEAR(capture->seconds(), 8.0, 0.08);
    EXPECT_FALSE(sawState(PlayStateOnlineFailed));
    // The song's file goes with its stream.
    ASSERT_TRUE(processEventsUntil([&] { return engine->state() == musicplayengine::AS_INITIALIZED; }));
    EXPECT_EQ(openFilesUnder(platform::AppHome::cachesPath()), 0);
}

// A body without a length that goes on past the size the song tracker gave: the bytes beyond it
// are refused and the stream fails, instead of filling memory and files with them.
TEST_F(EngineFixture, bytesBeyondTheAnnouncedLengthFailTheStream)
{
    const QByteArray file = ToneFiles::mp3(4);
    FakeService::Reply reply;
    reply.body = file + QByteArray(8 * 1024 * 1024, '\x55');
    reply.contentType = "audio/mpeg";
    reply.noLength = true;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/long.mp3"), reply);
    routeTracker(service.url(QStringLiteral("/songs/long.mp3")), 4, 1, file.size());
    engine->prePlay(onlineSong(QStringLiteral("long"), 4), true);
    ASSERT_TRUE(processEventsUntil([&] { return engine->lastErrorCode() != musicplayengine::AS_NO_ERROR; }, 20000))
        << describe();
    EXPECT_EQ(engine->lastErrorCode(), musicplayengine::AS_AUDIO_DATA_NOT_FOUND);
    EXPECT_LE(engine->curReceiveLength(), file.size());
}

// Bodies that hold no song fail with what the decoder found, as an error answer does, instead of
// buffering until the user stops them.
struct NoSong {
    const char* name;
    QByteArray body;
    bool noLength;
};

class NoSongBodies : public EngineFixture, public ::testing::WithParamInterface<NoSong> {};

TEST_P(NoSongBodies, failWithTheDecodersMessage)
{
    FakeService::Reply reply;
    reply.body = GetParam().body;
    reply.contentType = "audio/mpeg";
    reply.noLength = GetParam().noLength;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/noise.mp3"), reply);
    routeTracker(service.url(QStringLiteral("/songs/noise.mp3")), 4, 1, reply.body.size());
    engine->prePlay(onlineSong(QStringLiteral("noise"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateOnlineFailed, 20000)) << describe();
    EXPECT_FALSE(sawState(PlayStateFirstSound));
    EXPECT_EQ(capture->frames(), 0);
    EXPECT_EQ(engine->lastErrorCode(), musicplayengine::AS_FILE_STREAM_OPEN_FAILED)
        << musicplayengine::stringForErrorCode(engine->lastErrorCode()).toStdString();
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Bodies, NoSongBodies,
                         ::testing::Values(NoSong{"noise", noise(400000), false},
                                           NoSong{"noiseWithoutLength", noise(400000), true},
                                           NoSong{"webPage", QByteArray("<html><body>") + QByteArray(4000, 'p')
                                                                 + QByteArray("</body></html>"),
                                                  false}),
                         [](const auto& named) { return std::string(named.param.name); });

// A stream that failed takes no further byte: its connection closes and what it held of the song,
// in memory and in a file, goes at once, while the stream keeps its state and error until it is
// stopped. The failure's log line names the place that found it, one row for each place an answer
// can reach: an answer whose length claims more than a song may hold is refused before a byte is
// taken; an error answer is not read on.
struct FailedBody {
    const char* name;
    bool song;    // the answer repeats the song (else noise, which no decoder reads)
    qint64 claim; // the Content-Length, the body repeated up to it
    int error;
    const char* site; // named in the failure's log line: several places fail with the same code
    bool noLength = false;       // the claim is not announced: the song tracker's size stands for it
    qint64 trackerSize = 0;      // the song's size as the song tracker tells it (0: the song's)
    int status = 200;            // of the answer
    bool refusedUnread = false;  // not a byte of the answer is taken
};

class FailedBodies : public EngineFixture, public ::testing::WithParamInterface<FailedBody> {
protected:
    const MemoryBound bound{16 * 1024}; // the noise goes on in a file
};

TEST_P(FailedBodies, letGoOfTheirConnectionAndBytesAtOnce)
{
    const FailedBody b = GetParam();
    const QByteArray file = ToneFiles::mp3(4);
    FakeService::Reply reply;
    reply.status = b.status;
    reply.body = b.song ? file : noise(400000);
    reply.contentType = "audio/mpeg";
    reply.repeatTo = b.claim;
    reply.noLength = b.noLength;
    // Paced, so that the answer is still under way when the stream fails, however fast the machine.
    reply.chunkSize = 64 * 1024;
    reply.chunkDelayMs = 1;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/hostile.mp3"), reply);
    routeTracker(service.url(QStringLiteral("/songs/hostile.mp3")), 4, 1, b.trackerSize > 0 ? b.trackerSize : file.size());
    const LogCapture log("mubix.playback");
    engine->prePlay(onlineSong(QStringLiteral("hostile"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateOnlineFailed)) << describe();
    EXPECT_EQ(log.linesWith({QStringLiteral("engine failure %1 (%2)").arg(b.error).arg(QLatin1String(b.site))}).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return service.abandonedAnswers(QStringLiteral("/songs/hostile.mp3")) == 1; }))
        << "the connection stays open";
    EXPECT_TRUE(processEventsUntil([&] { return openFilesUnder(platform::AppHome::cachesPath()) == 0; }))
        << "the song's file stays open";
    EXPECT_EQ(engine->streamMemoryHeld(), 0);
    if (b.refusedUnread) {
        EXPECT_EQ(engine->curReceiveLength(), 0) << "a byte of the refused answer was taken";
    }
    EXPECT_EQ(engine->errorCode(), b.error) << musicplayengine::stringForErrorCode(engine->errorCode()).toStdString();
    // The failures come before the queue's first 63 packets (some 26 KiB): nothing sounds.
    EXPECT_FALSE(sawState(PlayStateFirstSound));
    EXPECT_EQ(engine->state(), musicplayengine::AS_WAITING_FOR_DATA);
    engine->stopAudio();
    EXPECT_EQ(engine->state(), musicplayengine::AS_INITIALIZED);
}

constexpr qint64 kLongClaim = 256 * 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Bodies, FailedBodies,
    ::testing::Values(
        FailedBody{.name = "claimBeyondASong", .song = true, .claim = 2147483000,
                   .error = musicplayengine::AS_AUDIO_DATA_NOT_FOUND, .site = "the answer's head was refused",
                   .refusedUnread = true},
        FailedBody{.name = "claimPastAnInt", .song = true, .claim = 5000000000,
                   .error = musicplayengine::AS_AUDIO_DATA_NOT_FOUND, .site = "the answer's head was refused",
                   .refusedUnread = true},
        FailedBody{.name = "noiseHeldInAFile", .song = false, .claim = kLongClaim,
                   .error = musicplayengine::AS_FILE_STREAM_OPEN_FAILED, .site = "the parser found no audio in the bytes"},
        FailedBody{.name = "pastTheTrackersSize", .song = true, .claim = kLongClaim,
                   .error = musicplayengine::AS_AUDIO_DATA_NOT_FOUND,
                   .site = "the stream brought more bytes than announced", .noLength = true,
                   .trackerSize = 8 * 1024},
        FailedBody{.name = "errorAnswer", .song = false, .claim = kLongClaim,
                   .error = musicplayengine::AS_AUDIO_DATA_NOT_FOUND,
                   .site = "the stream broke off and is not asked again", .status = 404, .refusedUnread = true}),
    [](const auto& named) { return std::string(named.param.name); });

// Addresses the play road refuses: state 10, then the next song after 5 s unless one was asked.
class RefusedAddresses : public EngineFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedAddresses, announce10AndMoveOnAfterFiveSeconds)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const QString url = QString::fromLatin1(GetParam()).replace(QStringLiteral("HOST"), service.baseUrl().mid(7));
    routeTracker(url, 4);
    engine->prePlay(onlineSong(QStringLiteral("refused"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateNoURL));
    EXPECT_EQ(mainStates(), (QList<int>{PlayStateStopped, PlayStateSongChosen, PlayStateSongStarts, PlayStateNoURL}));
    clock->advance(4900);
    EXPECT_TRUE(settleWork());
    EXPECT_FALSE(sawState(PlayStateSongOver));
    clock->advance(100);
    EXPECT_TRUE(waitForState(PlayStateSongOver));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedAddresses, ::testing::Values("https://HOST/songs/a.mp3", "", "ftp://HOST/a.mp3"),
                         [](const auto& named) {
                             const std::string url = named.param;
                             return url.empty() ? std::string("empty") : url.substr(0, url.find(':'));
                         });

TEST_F(EngineFixture, aSongOfFewerThan100BytesMovesOnAfterFiveSecondsWithoutFailing)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/tiny.mp3"),
                  FakeService::Reply::text(QByteArray(50, 'x')));
    routeTracker(service.url(QStringLiteral("/songs/tiny.mp3")), 4);
    engine->prePlay(onlineSong(QStringLiteral("tiny"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateBufferBegins));
    ASSERT_TRUE(processEventsUntil([&] { return clock->pendingTimers() > 0; }));
    clock->advance(5000);
    EXPECT_TRUE(waitForState(PlayStateSongOver));
    EXPECT_FALSE(sawState(PlayStateOnlineFailed));
}

// A song whose local copy plays it (the listening cache's, say) while no local player is
// installed says that it cannot be opened and moves on, instead of ending without a word.
TEST_F(EngineFixture, aLocalSongWithoutALocalPlayerFailsToOpenAndMovesOn)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("kept"));
    song->setStoreType(2);
    song->setSongURL(QStringLiteral("/x/mxcache/kept.mp3"));
    engine->prePlay(song, false);
    ASSERT_TRUE(waitForState(PlayStateOpenFailed)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return clock->pendingTimers() > 0; }));
    clock->advance(5000);
    EXPECT_TRUE(waitForState(PlayStateSongOver));
}

TEST_F(EngineFixture, noNextSongWhenAnotherWasAskedForWithinFiveSeconds)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    routeTracker(QString(), 4);
    engine->prePlay(onlineSong(QStringLiteral("nowhere"), 4), true);
    ASSERT_TRUE(waitForState(PlayStateNoURL));
    engine->setPlayMode(2); // repeat one: the next request is not timed
    engine->prePlay(onlineSong(QStringLiteral("nowhere2"), 4), true);
    ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateNoURL) == 2; }));
    clock->advance(6000);
    EXPECT_TRUE(settleWork());
    EXPECT_FALSE(sawState(PlayStateSongOver));
}

// The address is renewed at the tracker only when it is missing or older than 3540 s.
struct AddressAge {
    const char* name;
    qint64 ageSeconds;
    bool renewed;
};

class AddressRenewal : public EngineFixture, public ::testing::WithParamInterface<AddressAge> {};

TEST_P(AddressRenewal, asksTheTrackerForOldAddressesOnly)
{
    const AddressAge a = GetParam();
    const QByteArray file = ToneFiles::mp3(2);
    service.serveFile(QStringLiteral("/songs/kept.mp3"), file);
    service.serveFile(QStringLiteral("/songs/renewed.mp3"), file);
    routeTracker(service.url(QStringLiteral("/songs/renewed.mp3")), 2);

    SongInfoPtr song = onlineSong(QStringLiteral("aged"), 2);
    song->setSongURL(service.url(QStringLiteral("/songs/kept.mp3")));
    song->setUrlFileType(SongInfo::KindM4a); // the kind of listening quality 1
    song->setSongURLCheckTime(QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs() - a.ageSeconds * 1000));
    engine->prePlay(song, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 15000));

    EXPECT_EQ(service.requestCount(QStringLiteral("/i/")), a.renewed ? 1 : 0);
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/renewed.mp3")), a.renewed ? 1 : 0);
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/kept.mp3")), a.renewed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Ages, AddressRenewal,
                         ::testing::Values(AddressAge{"fresh", 100, false}, AddressAge{"justValid", 3539, false},
                                           AddressAge{"old", 3541, true}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(EngineFixture, outsideTheServiceRegionAnOnlineRequestIsDropped)
{
    MXConfigure::ShareConfigure()->setChinaUserFlag(2);
    routeTracker(service.url(QStringLiteral("/songs/a.mp3")), 4);
    engine->prePlay(onlineSong(QStringLiteral("abroad"), 4), true);
    EXPECT_TRUE(settleWork());
    MXConfigure::ShareConfigure()->setChinaUserFlag(0);
    EXPECT_TRUE(statesSeen().isEmpty());
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace

// Songs received whole are kept in the listening cache; the songs of the queue enter recently played.
class ReceivedSongs : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        RecentPlayList::reset();
    }
    void TearDown() override
    {
        PreCache::reset();
        EnginePlayControl::uninstall();
        EngineFixture::TearDown();
        PlayQueueMgr::reset();
        RecentPlayList::reset();
        DataPersistenceFactory::reset();
    }
};

TEST_F(ReceivedSongs, aSongReceivedWholeIsCachedAndRecentlyPlayed)
{
    const QByteArray file = ToneFiles::mp3(2);
    service.serveFile(QStringLiteral("/songs/w.mp3"), file);
    routeTracker(service.url(QStringLiteral("/songs/w.mp3")), 2);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
    const SongInfoPtr song = onlineSong(QStringLiteral("w"), 2);
    queue->addSongs({song});
    engine->prePlay(song, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();

    const QList<QVariantMap> rows = CacheDBManager::allCacheMusicSortByTime();
    ASSERT_EQ(rows.size(), 1);
    QFile cached(MXCommonTools::cacheFilePath(rows.first().value(QStringLiteral("musicname")).toString()));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), file);

    const auto recent = RecentPlayList::recentPlayList();
    ASSERT_EQ(recent->songCount(), 1);
    const SongInfoPtr entry = recent->songInfoForIndex(0);
    EXPECT_EQ(entry->strFileHash(), song->strFileHash());
    EXPECT_EQ(entry->songType(), 2);
    EXPECT_EQ(entry->storeType(), 1);
}

// When an online song's stream ends the statistics hear the page it was started from and the whole
// seconds it played: where the song got to, also when nothing looked at its progress on the way
// (the progress is posted every two seconds here, the whole song lasting 0.3 s).
TEST_F(ReceivedSongs, theEndOfAStreamTellsTheStatisticsItsPageAndSeconds)
{
    engine->setSendProgressRealTime(false);
    const auto sink = std::make_shared<ReportSink>();
    serveStatistics(service, sink);
    const auto network = std::make_shared<TestEnvironment>();
    ServiceEnvironment::setInstance(network);
    MXConfigure::ShareConfigure()->setChinaUserFlag(1);
    StatisticMgr::resetInstance();
    StatisticMgr::statisticMgr()->setStatiReady(true);
    const QByteArray file = ToneFiles::mp3(3);
    service.serveFile(QStringLiteral("/songs/paged.mp3"), file);
    routeTracker(service.url(QStringLiteral("/songs/paged.mp3")), 3);
    const SongInfoPtr song = onlineSong(QStringLiteral("paged"), 3);
    song->setFromPageID(7);
    engine->prePlay(song, true);
    const bool over = waitForState(PlayStateSongOver, 20000);
    const bool reported = processEventsUntil([&] { return !sink->reportsTo(StatisticConfig::kContentPlayPath).empty(); });
    const auto reports = sink->reportsTo(StatisticConfig::kContentPlayPath);
    StatisticMgr::resetInstance();
    EXPECT_TRUE(settleWork()); // the report's own follow-up runs with this test's environment
    ServiceEnvironment::setInstance(nullptr);
    MXConfigure::ShareConfigure()->setChinaUserFlag(0);
    ASSERT_TRUE(over) << describe();
    ASSERT_TRUE(reported);
    ASSERT_EQ(reports.size(), 1u);
    const QString body = QString::fromStdString(reports.front().body);
    EXPECT_TRUE(body.contains(QStringLiteral("&cid=7&"))) << body.toStdString();
    const QRegularExpressionMatch seconds = QRegularExpression(QStringLiteral("&duration=(\\d+)$")).match(body);
    ASSERT_TRUE(seconds.hasMatch()) << body.toStdString();
    // The last position of a song of three seconds, truncated.
    EXPECT_GE(seconds.captured(1).toInt(), 2);
    EXPECT_LE(seconds.captured(1).toInt(), 3);
}

// A song replayed from its listening-cache copy is recently played as the online song it is: it
// moves to the front, and comes back once deleted from the list.
TEST_F(ReceivedSongs, aSongReplayedFromItsCacheCopyIsRecentlyPlayed)
{
    EnginePlayControl::install();
    service.serveFile(QStringLiteral("/songs/w.mp3"), ToneFiles::mp3(2));
    routeTracker(service.url(QStringLiteral("/songs/w.mp3")), 2);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
    const SongInfoPtr song = onlineSong(QStringLiteral("w"), 2);
    queue->addSongs({song});
    const auto play = [&] {
        const qsizetype ended = statesSeen().count(PlayStateSongOver);
        engine->prePlay(song, true);
        return processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > ended; }, 20000);
    };
    ASSERT_TRUE(play()) << describe();
    ASSERT_TRUE(processEventsUntil([] { return CacheDBManager::allCacheMusicSortByTime().size() == 1; }));
    const auto recent = RecentPlayList::recentPlayList();
    const SongInfoPtr other = onlineSong(QStringLiteral("other"), 3);
    other->setSongType(2);
    ASSERT_TRUE(recent->addRecentPlayItem(other, 2));

    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"behind another song", [] {}},
        {"deleted from the list", [&] { ASSERT_TRUE(recent->delItem(recent->songInfoForIndex(0))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const qsizetype localEnds = statesSeen().count(PlayStateLocalEnded);
        ASSERT_TRUE(play()) << describe();
        EXPECT_EQ(statesSeen().count(PlayStateLocalEnded), localEnds + 1) << "played from the cache copy";
        ASSERT_EQ(recent->songCount(), 2);
        const SongInfoPtr front = recent->songInfoForIndex(0);
        EXPECT_EQ(front->strFileHash(), song->strFileHash());
        EXPECT_EQ(front->songType(), 2);
        EXPECT_EQ(front->storeType(), 1);
    }
}

// Each replay of a song from its listening-cache copy moves its one entry of recently played, also
// when the replay comes from a list loaded anew, whose records have no address yet: the entry
// carries the song's online address, by which the list knows it for the song it holds.
TEST_F(ReceivedSongs, aSongReplayedFromItsCacheCopyKeepsOneEntry)
{
    EnginePlayControl::install();
    const auto recent = RecentPlayList::recentPlayList();
    const auto hashOf = [](const QString& name) { return onlineSong(name, 2)->strFileHash(); };
    const auto entries = [&](const QString& name) {
        const QList<SongInfoPtr> all = recent->songs();
        return std::count_if(all.begin(), all.end(), [&](const SongInfoPtr& e) { return e->strFileHash() == hashOf(name); });
    };
    const auto rows = [&](const QString& name) {
        auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
            QStringLiteral("SELECT count(*) AS n FROM RecentPlayListTableV3 WHERE FileHash = '%1'").arg(hashOf(name)));
        return rs && rs->next() ? rs->queryIntValue(QStringLiteral("n")) : -1;
    };
    // As a tap in a list just loaded: a new queue of a new record, without an address.
    const auto play = [&](const QString& name) {
        const qsizetype ended = statesSeen().count(PlayStateSongOver);
        const SongInfoPtr song = onlineSong(name, 2);
        PlayQueueMgr::playQueueMgr()->buildPlayQueue(0)->addSongs({song});
        engine->prePlay(song, true);
        const bool over =
            processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > ended; }, 20000);
        return over && processEventsUntil([&] { return entries(name) > 0; });
    };
    const auto playOnlineThenFromCache = [&](const QString& name) {
        const qsizetype cached = CacheDBManager::allCacheMusicSortByTime().size();
        ASSERT_TRUE(play(name)) << describe();
        ASSERT_TRUE(processEventsUntil([&] { return CacheDBManager::allCacheMusicSortByTime().size() > cached; }));
        const qsizetype localEnds = statesSeen().count(PlayStateLocalEnded);
        ASSERT_TRUE(play(name)) << describe();
        ASSERT_EQ(statesSeen().count(PlayStateLocalEnded), localEnds + 1) << "played from the cache copy";
    };
    struct Case {
        const char* name;
        std::function<void(const QString& name)> plays;
        bool online;
    };
    const Case cases[] = {
        {"three replays",
         [&](const QString& name) {
             playOnlineThenFromCache(name);
             ASSERT_TRUE(play(name)) << describe();
             ASSERT_TRUE(play(name)) << describe();
         },
         true},
        {"replays after a delete",
         [&](const QString& name) {
             playOnlineThenFromCache(name);
             ASSERT_TRUE(recent->delItem(recent->songInfoForIndex(0)));
             ASSERT_TRUE(play(name)) << describe();
             ASSERT_TRUE(play(name)) << describe();
         },
         true},
        {"an online song then its cache copy", playOnlineThenFromCache, true},
        {"a library song",
         [&](const QString& name) {
             const QString path = fileengine::GetDocumentPath() + QStringLiteral("/mxmusic/%1.mp3").arg(name);
             QDir().mkpath(QFileInfo(path).absolutePath());
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(ToneFiles::mp3(2)) > 0);
             file.close();
             ManageAllMusic::NewRow row;
             row.musicName = name;
             row.musicPath = path;
             row.musicHash = hashOf(name);
             row.musicTime = 2;
             row.musicAttribution = ManageAllMusic::OriginProgramFile;
             ASSERT_TRUE(ManageAllMusic::createWithMusicName(row));
             for (int i = 0; i < 2; ++i)
                 ASSERT_TRUE(play(name)) << describe();
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("song%1").arg(++n);
        service.serveFile(QStringLiteral("/songs/%1.mp3").arg(name), ToneFiles::mp3(2));
        routeTracker(service.url(QStringLiteral("/songs/%1.mp3").arg(name)), 2);
        c.plays(name);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(entries(name), 1);
        EXPECT_EQ(rows(name), 1);
        const SongInfoPtr front = recent->songInfoForIndex(0);
        ASSERT_TRUE(front);
        EXPECT_EQ(front->strFileHash(), hashOf(name));
        EXPECT_EQ(front->songURL().startsWith(QStringLiteral("http://")), c.online) << front->songURL().toStdString();
    }
}

// A play started from a search result is counted as effective when its stream ends past a minute;
// either way the mark is taken off and the play counted.
TEST_F(ReceivedSongs, aSearchPlayCountsAsEffectivePastAMinute)
{
    StatisticMgr::resetInstance();
    const auto stats = StatisticMgr::statisticMgr();
    struct Case {
        const char* name;
        int seconds;
        double seekTo; // 0: heard from the start
        int effective;
    };
    const Case cases[] = {
        {"three seconds", 3, 0, 0},
        {"past a minute", 300, 297, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/songs/search%1.mp3").arg(c.seconds);
        service.serveFile(path, ToneFiles::mp3(c.seconds));
        routeTracker(service.url(path), c.seconds);
        stats->setEffectiveSearchPlayCount(0);
        stats->setHascalculateEsp(false);
        stats->setIsESP(true);
        const qsizetype ended = statesSeen().count(PlayStateSongOver);
        const qsizetype sounded = statesSeen().count(PlayStateFirstSound);
        engine->prePlay(onlineSong(QStringLiteral("search%1").arg(c.seconds), c.seconds), true);
        if (c.seekTo > 0) {
            ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateFirstSound) > sounded; }, 20000))
                << describe();
            ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
            engine->setAudioCurTime(c.seekTo);
        }
        ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > ended; }, 20000))
            << describe();
        // Counted as the stream's thread clears the stream, which may come after the song's end.
        ASSERT_TRUE(processEventsUntil([&] { return stats->hasCalculateEsp(); })) << describe();
        EXPECT_EQ(stats->effectiveSearchPlayCount(), c.effective);
        EXPECT_FALSE(stats->isEsp());
    }
    StatisticMgr::resetInstance();
}

TEST_F(ReceivedSongs, aStreamCutBeforeItsLengthIsNotCached)
{
    // Cut at three quarters, once the song is heard (the queue starts on its first 63 packets,
    // some 40% of the song): however slowly this machine's threads run, the cut comes after.
    const QByteArray file = ToneFiles::mp3(4);
    std::promise<void> heard;
    std::shared_future<void> wasHeard = heard.get_future().share();
    FakeService::Reply cut = slowly(file, file.size() / 8, 50, file.size() * 3 / 4);
    cut.beforeDrop = [wasHeard] { wasHeard.wait_for(std::chrono::seconds(30)); };
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/cut.mp3"), cut);
    routeTracker(service.url(QStringLiteral("/songs/cut.mp3")), 4);
    engine->prePlay(onlineSong(QStringLiteral("cut"), 4), true);
    const bool firstSound = waitForState(PlayStateFirstSound, 20000);
    heard.set_value();
    ASSERT_TRUE(firstSound) << describe();
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_TRUE(CacheDBManager::allCacheMusicSortByTime().isEmpty());
    EXPECT_TRUE(QDir(MXCommonTools::cacheFileDir()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(RecentPlayList::recentPlayList()->songCount(), 0); // not a song of the queue
}

// A song beyond the memory bound on a disk that takes no file for it (none at all, or one that
// fills on the way): the song plays whole from a window of it in memory, no larger than the
// bound, into which its later bytes come again from the service as it plays; nothing of it is
// kept. Moved back before that window, it is fetched again from there and plays on to its end.
struct FullDisk {
    const char* name;
    rlim_t fileLimit;
    double seekBackAt; // seconds into the song at which it is moved back to 0.5 s; 0: never
};

class FullDisks : public ReceivedSongs, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullDisks, aSongBeyondTheMemoryBoundPlaysWholeAndIsNotKept)
{
    const FullDisk d = GetParam();
    constexpr int kBound = 16 * 1024;
    const MemoryBound bound(kBound);
    const QByteArray file = ToneFiles::mp3(8);
    ASSERT_GT(file.size(), 6 * kBound);
    service.serveFile(QStringLiteral("/songs/full.mp3"), file);
    routeTracker(service.url(QStringLiteral("/songs/full.mp3")), 8);
    const LogCapture log("mubix.playback");
    qint64 most = 0;
    double movedAt = 0;
    {
        FileSizeLimit full(d.fileLimit);
        engine->prePlay(onlineSong(QStringLiteral("full"), 8), true);
        ASSERT_TRUE(processEventsUntil(
            [&] {
                most = std::max(most, engine->streamMemoryHeld());
                if (d.seekBackAt > 0 && movedAt == 0 && engine->audioCurrentTime() >= d.seekBackAt) {
                    movedAt = capture->seconds();
                    engine->setAudioCurTime(0.5);
                }
                return sawState(PlayStateSongOver) || sawState(PlayStateOnlineFailed);
            },
            20000))
            << describe();
    }
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    EXPECT_LE(most, kBound);
    if (d.seekBackAt > 0) {
        ASSERT_GT(movedAt, d.seekBackAt - 0.1);
        EXPECT_NEAR(capture->seconds() - movedAt, 7.5, 0.3) << "the song from 0.5 s to its end after the move";
    } else {
        EXPECT_NEAR(capture->seconds(), 8.0, 0.08);
    }
    EXPECT_EQ(log.linesWith({QStringLiteral("engine failure")}).size(), 0) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(CacheDBManager::allCacheMusicSortByTime().isEmpty());
    EXPECT_TRUE(QDir(MXCommonTools::cacheFileDir()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisks,
                         ::testing::Values(FullDisk{"noFileAtAll", 4 * 1024, 0}, FullDisk{"aFileThatFills", 48 * 1024, 0},
                                           FullDisk{"movedBackBeforeTheWindow", 4 * 1024, 5.0}),
                         [](const auto& named) { return std::string(named.param.name); });

// Half the song announced as the whole is played but not kept; a kept file that no longer plays
// is dropped and the song fetched again (and kept whole).
TEST_F(ReceivedSongs, halfASongIsNotKeptAndABadKeptFileIsFetchedAgain)
{
    // Heard as the standard MP3, whose hash names its file (an m4a has none of its own).
    ConfigProtocol::setUserTryListenQualityInWIFI(2);
    ConfigProtocol::setUserTryListenQualityIn3G(2);
    EnginePlayControl::install();
    const QByteArray file = ToneFiles::mp3(2);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex());
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/half.mp3"),
                  FakeService::Reply::text(file.left(file.size() / 2)));
    routeTracker(service.url(QStringLiteral("/songs/half.mp3")), 2);
    auto half = onlineSong(QStringLiteral("half"), 2);
    half->setStrFileHash(hash);
    engine->prePlay(half, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_TRUE(CacheDBManager::allCacheMusicSortByTime().isEmpty());
    EXPECT_TRUE(QDir(MXCommonTools::cacheFileDir()).entryList(QDir::Files).isEmpty());

    // A file kept by an older version of the program that holds no song.
    service.serveFile(QStringLiteral("/songs/kept.mp3"), file);
    routeTracker(service.url(QStringLiteral("/songs/kept.mp3")), 2);
    auto song = onlineSong(QStringLiteral("kept"), 2);
    song->setStrFileHash(hash);
    const QString name = MXCommonTools::createFileNameFromSongInfo(song.get());
    fileengine::CreateDir(MXCommonTools::cacheFileDir());
    QFile poisoned(MXCommonTools::cacheFilePath(name));
    ASSERT_TRUE(poisoned.open(QIODevice::WriteOnly));
    poisoned.write(QByteArray(file.size(), 'x'));
    poisoned.close();
    ASSERT_TRUE(CacheDBManager::addCacheMusicPath(poisoned.fileName(), name, 1));
    const int ended = int(statesSeen().count(PlayStateSongOver));
    const double heard = capture->seconds();
    engine->prePlay(song, true);
    ASSERT_TRUE(processEventsUntil([&] { return statesSeen().count(PlayStateSongOver) > ended; }, 20000)) << describe();
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/kept.mp3")), 1) << describe();
    EXPECT_NEAR(capture->seconds() - heard, 2.0, 0.1);
    ASSERT_TRUE(processEventsUntil([&] { return CacheDBManager::allCacheMusicSortByTime().size() == 1; }));
    EXPECT_FALSE(QFile::exists(poisoned.fileName()) && poisoned.size() != file.size()) << "the bad file is gone";
    QFile cached(MXCommonTools::cacheFilePath(
        CacheDBManager::allCacheMusicSortByTime().first().value(QStringLiteral("musicname")).toString()));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), file) << "the song fetched again is kept";
}

// While one song plays the start of the next is fetched; the next song then asks only for the rest.
TEST_F(ReceivedSongs, theNextSongStartsFromItsPreCachedBytes)
{
    EnginePlayControl::install();
    QMap<QString, QByteArray> files{{QStringLiteral("a"), ToneFiles::mp3(2)}, {QStringLiteral("b"), ToneFiles::mp3(3)}};
    for (auto it = files.begin(); it != files.end(); ++it)
        service.serveFile(QStringLiteral("/songs/%1.mp3").arg(it.key()), it.value());
    service.route(QStringLiteral("GET"), QStringLiteral("/i/"), [&](const FakeService::Request& r) {
        const QString name =
            r.rawQuery().toLower().contains("b0123456789abcdef") ? QStringLiteral("b") : QStringLiteral("a");
        QJsonObject o{{"status", 1},
                      {"url", service.url(QStringLiteral("/songs/%1.mp3").arg(name))},
                      {"fileSize", files[name].size()},
                      {"bitRate", 128000},
                      {"extName", "mp3"},
                      {"timeLength", 3}};
        FakeService::Reply reply = FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
        reply.headers.insert("Connection", "close");
        return reply;
    });
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
    const SongInfoPtr a = onlineSong(QStringLiteral("a"), 2);
    const SongInfoPtr b = onlineSong(QStringLiteral("b"), 3);
    queue->addSongs({a, b});

    const auto cache = PreCache::instance();
    engine->prePlay(a, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return !cache->isRunning() && !cache->preListenBytes().isEmpty(); }, 10000));
    cache->waitForThread();
    const int held = int(cache->preListenBytes().size());
    ASSERT_EQ(service.requestsTo(QStringLiteral("/songs/b.mp3")).size(), 1);

    {
        std::lock_guard<std::mutex> l(mutex);
        states.clear();
    }
    queue->setCurPlayIndex(1);
    engine->prePlay(b, true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    const auto asked = service.requestsTo(QStringLiteral("/songs/b.mp3"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().headers.value(QStringLiteral("range")),
              QStringLiteral("bytes=%1-%2").arg(held).arg(files["b"].size()));
    EXPECT_NEAR(capture->seconds(), 5.0, 0.15);
    // The two parts make up the whole song, which is kept.
    QFile cached(MXCommonTools::cacheFilePath(
        CacheDBManager::allCacheMusicSortByTime().first().value(QStringLiteral("musicname")).toString()));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), files["b"]);
}

// A service that cuts every answer after a third of the bytes it answers, resumed ranges
// included: each resume brings new bytes until the last two, which no answer ever carries. The
// song is asked again while it gains and plays to the end of what arrived, however fast it
// came, instead of failing a few bytes short and dropping everything not yet heard.
struct ThirdsPace {
    const char* name;
    int chunkSize; // 0: each answer at once
    int chunkDelayMs;
};

class CutIntoThirds : public EngineFixture, public ::testing::WithParamInterface<ThirdsPace> {};

TEST_P(CutIntoThirds, playsWhatArrivedToItsEnd)
{
    const QByteArray file = ToneFiles::mp3(8);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/third.mp3"), [&](const FakeService::Request& r) {
        const QString range = r.headers.value(QStringLiteral("range"));
        const qint64 from =
            range.startsWith(QStringLiteral("bytes=")) ? range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong() : 0;
        return slowly(file, GetParam().chunkSize, GetParam().chunkDelayMs, from + (file.size() - from) / 3);
    });
    routeTracker(service.url(QStringLiteral("/songs/third.mp3")), 8);
    engine->prePlay(onlineSong(QStringLiteral("third"), 8), true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 30000)) << describe();
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    EXPECT_EQ(engine->lastErrorCode(), musicplayengine::AS_NO_ERROR);
    EXPECT_NEAR(capture->seconds(), 8.0, 0.06) << "all but the last frame, which lacks its two last bytes";
    const QList<FakeService::Request> asked = service.requestsTo(QStringLiteral("/songs/third.mp3"));
    EXPECT_EQ(asked.last().headers.value(QStringLiteral("range")),
              QStringLiteral("bytes=%1-%2").arg(file.size() - 2).arg(file.size()));
    EXPECT_LE(asked.size(), 30 + musicplayengine::kMaxResumes)
        << "a third of what is left each time, then the tries without gain";
    EXPECT_EQ(engine->brokenOffMessage(), QString()) << "two bytes short is no song broken off";
    // Only whole songs are kept.
    ASSERT_TRUE(processEventsUntil([&] { return engine->state() == musicplayengine::AS_INITIALIZED; }));
    EXPECT_FALSE(CacheDBManager::isCacheMusicExist(QStringLiteral("third")));
}

INSTANTIATE_TEST_SUITE_P(Paces, CutIntoThirds,
                         ::testing::Values(ThirdsPace{"atOnce", 0, 0}, ThirdsPace{"slowly", 4000, 50}),
                         [](const auto& named) { return std::string(named.param.name); });

// A service that cuts the song's first answer halfway and every later one after the same small
// share of the song, for 60 answers, then answers no more. Answers of a quarter second of sound
// each bring the song on and it is asked for to its end; answers of a few bytes each do not, and
// after as many tries as a cut gets the song plays what arrived, instead of a request per few
// bytes.
struct AnswerShare {
    const char* name;
    double seconds; // of the song's sound each answer after the first brings
    bool whole;     // the song is had to its end
};

class AnswersCutShort : public EngineFixture, public ::testing::WithParamInterface<AnswerShare> {};

TEST_P(AnswersCutShort, areAskedAgainWhileTheyBringTheSongOn)
{
    const QByteArray file = ToneFiles::mp3(8);
    const qint64 half = file.size() / 2;
    const qint64 perAnswer = std::max<qint64>(1, qint64(file.size() / 8.0 * GetParam().seconds));
    std::atomic<int> resumes{0};
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/drip.mp3"), [&](const FakeService::Request& r) {
        const QString range = r.headers.value(QStringLiteral("range"));
        if (range.isEmpty())
            return slowly(file, 0, 0, half);
        FakeService::Reply reply = slowly(file, 0, 0, range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong() + perAnswer);
        reply.closeUnanswered = ++resumes > 60;
        return reply;
    });
    routeTracker(service.url(QStringLiteral("/songs/drip.mp3")), 8);
    engine->prePlay(onlineSong(QStringLiteral("drip"), 8), true);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 30000)) << describe();
    EXPECT_FALSE(sawState(PlayStateOnlineFailed)) << describe();
    const int asked = service.requestCount(QStringLiteral("/songs/drip.mp3"));
    if (GetParam().whole) {
        EXPECT_EQ(asked, 1 + (file.size() - half + perAnswer - 1) / perAnswer);
        EXPECT_NEAR(capture->seconds(), 8.0, 0.06);
    } else {
        EXPECT_EQ(asked, 1 + musicplayengine::kMaxResumes);
        EXPECT_NEAR(capture->seconds(), 4.0, 0.1) << "what arrived";
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, AnswersCutShort,
                         ::testing::Values(AnswerShare{"aQuarterSecondEach", 0.25, true},
                                           AnswerShare{"aFewBytesEach", 0.001, false}),
                         [](const auto& named) { return std::string(named.param.name); });
