#include "ToneFiles.h"

#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "playback/LocalAudioPlayer.h"
#include "support/FedFifo.h"
#include "support/OpenWatch.h"
#include "support/ProcessEvents.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

TEST(LocalAudioPlayerTest, WithoutAnOutputThePlayerDoesNotClaimToPlay)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    platform::AudioSink::setFactory([] { return std::unique_ptr<platform::AudioSink>(); });
    auto player = LocalAudioPlayer::fromData(ToneFiles::mp3(1));
    ASSERT_TRUE(player);
    player->play();
    EXPECT_TRUE(processEventsUntil([&] { return !player->isPlaying(); }));
}

namespace {
// A sink that takes a second of sound at once and then holds the writer, and has played only as
// many frames as the test says: an output device with a deep buffer, under the test's hand.
struct HeldOutput {
    std::mutex mutex;
    std::condition_variable change;
    int rate = 0;
    double holdAfterSeconds = 1;
    qint64 sinceReset = 0;
    qint64 written = 0;
    qint64 played = 0;
    int resets = 0;

    class Sink : public platform::AudioSink {
    public:
        explicit Sink(std::shared_ptr<HeldOutput> out) : m_out(std::move(out)) {}
        bool open(int sampleRate, int) override
        {
            std::lock_guard l(m_out->mutex);
            m_out->rate = sampleRate;
            return true;
        }
        void write(const qint16*, qint64 frames) override
        {
            std::unique_lock l(m_out->mutex);
            const int resets = m_out->resets;
            m_out->sinceReset += frames;
            m_out->written += frames;
            m_out->change.notify_all();
            m_out->change.wait(l, [&] {
                return m_out->resets != resets || m_out->sinceReset < m_out->holdAfterSeconds * m_out->rate;
            });
        }
        void drain() override
        {
            std::unique_lock l(m_out->mutex);
            const int resets = m_out->resets;
            m_out->change.wait(l, [&] { return m_out->resets != resets || m_out->played >= m_out->written; });
        }
        void reset() override
        {
            std::lock_guard l(m_out->mutex);
            ++m_out->resets;
            m_out->sinceReset = 0;
            m_out->change.notify_all();
        }
        qint64 framesPlayed() const override
        {
            std::lock_guard l(m_out->mutex);
            return m_out->played;
        }

    private:
        std::shared_ptr<HeldOutput> m_out;
    };

    bool waitForASecondTaken()
    {
        std::unique_lock l(mutex);
        return change.wait_for(l, std::chrono::seconds(10), [this] { return rate > 0 && sinceReset >= rate; });
    }
    bool waitForTaken(double seconds)
    {
        std::unique_lock l(mutex);
        return change.wait_for(l, std::chrono::seconds(10), [&] { return rate > 0 && written >= seconds * rate; });
    }
    void hear(double seconds)
    {
        std::lock_guard l(mutex);
        played += qint64(seconds * rate);
    }
    void hearAll()
    {
        std::lock_guard l(mutex);
        played = written;
        change.notify_all();
    }
};
} // namespace

// The position is what has been heard: sound still waiting in the output is not yet played, so
// neither a song's lyric nor its progress runs ahead of what the listener hears.
TEST(LocalAudioPlayerTest, ThePositionIsWhatTheOutputHasPlayed)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    auto out = std::make_shared<HeldOutput>();
    platform::AudioSink::setFactory([out] { return std::make_unique<HeldOutput::Sink>(out); });
    auto player = LocalAudioPlayer::fromData(ToneFiles::mp3(6));
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(out->waitForASecondTaken());
    EXPECT_NEAR(player->currentTime(), 0.0, 0.01) << "a second was taken, nothing heard";
    out->hear(0.5);
    EXPECT_NEAR(player->currentTime(), 0.5, 0.01);

    ASSERT_TRUE(player->seek(3));
    ASSERT_TRUE(out->waitForASecondTaken());
    EXPECT_NEAR(player->currentTime(), 3.0, 0.01) << "the new place's second was taken, nothing heard";
    out->hear(0.25);
    EXPECT_NEAR(player->currentTime(), 3.25, 0.01);
    player->stop();
}

// The end of a song is announced, and its sink goes, only once its last sound has been played:
// a sink dropped as soon as the last samples were handed to it cut every song's ending.
TEST(LocalAudioPlayerTest, ASongEndsOnceItsLastSoundWasPlayed)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    auto out = std::make_shared<HeldOutput>();
    out->holdAfterSeconds = 10;
    platform::AudioSink::setFactory([out] { return std::make_unique<HeldOutput::Sink>(out); });
    auto player = LocalAudioPlayer::fromData(ToneFiles::mp3(1));
    ASSERT_TRUE(player);
    std::atomic<int> finished{0};
    player->setOnFinished([&] { ++finished; });
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(out->waitForTaken(0.95));
    EXPECT_FALSE(processEventsUntil([&] { return finished > 0; }, 300)) << "ended with its sound unheard";
    out->hearAll();
    EXPECT_TRUE(processEventsUntil([&] { return finished > 0; }));
    EXPECT_NEAR(player->currentTime(), 1.0, 0.1);
}

// A play that comes after the song's end (a start whose seek took the song to its end first)
// leaves it over: there is no thread left to play it, and a player that said it played would
// never end.
TEST(LocalAudioPlayerTest, APlayAfterTheEndLeavesTheSongOver)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture));
    auto player = LocalAudioPlayer::fromData(ToneFiles::mp3(1));
    ASSERT_TRUE(player);
    std::atomic<int> finished{0};
    player->setOnFinished([&] { ++finished; });
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(processEventsUntil([&] { return finished > 0 && !player->isPlaying(); }));
    EXPECT_TRUE(player->play());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->canSeek());
    EXPECT_EQ(finished, 1);
}

// Songs whose packets vary in size play from file to their end, every frame once.
class LocalPlaysToTheEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalPlaysToTheEnd, deliversEveryFrameOnce)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture));
    auto player = LocalAudioPlayer::fromFile(ToneFiles::path(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(player);
    std::atomic<int> finished{0};
    player->setOnFinished([&] { ++finished; });
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(processEventsUntil([&] { return finished > 0; }, 10000));
    EXPECT_NEAR(player->duration(), 6.0, 0.1);
    EXPECT_NEAR(capture->seconds(), 6.0, 0.06);
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(VariableBitRate, LocalPlaysToTheEnd,
                         ::testing::Values("vbr_q0.mp3", "vbr_q4_22k.mp3", "vbr_q2.m4a"), [](const auto& named) {
                             std::string name = named.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A song file is opened only as a regular file: a FIFO at its path that a writer feeds without
// end, or a link to a device, is refused unread at once, where the demuxer's own open and read
// waited on the FIFO. (A link to /dev/zero was read without end: not tried here, where a read that
// never ends would hold the test.) A name that reads as a protocol of the demuxer's is still a
// file's name.
TEST(LocalAudioPlayerTest, OnlyARegularSongFileIsOpened)
{
    QTemporaryDir dir;
    const QString fifoPath = dir.filePath("fed.mp3");
    FedFifo fifo(fifoPath, ToneFiles::mp3(1).left(4096));
    ASSERT_TRUE(fifo.made());
    const QString device = dir.filePath("null.mp3");
    ASSERT_TRUE(QFile::link("/dev/null", device));
    const QString named = dir.filePath("concat:tone.mp3");
    ASSERT_TRUE(QFile::copy(ToneFiles::path("tone_1s.mp3"), named));
    const struct {
        const char* what;
        QString path;
        bool plays;
    } cases[] = {{"fed FIFO", fifoPath, false}, {"link to /dev/null", device, false}, {"name with a colon", named, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWatch watch(c.path);
        bool opened = false;
        EXPECT_TRUE(fifo.endsWithoutIt([&] { opened = LocalAudioPlayer::fromFile(c.path) != nullptr; }));
        EXPECT_EQ(opened, c.plays);
        if (c.path == fifoPath) { // a watch of the link would count every open of the device
            EXPECT_EQ(watch.opens(), 0);
        }
    }
}
