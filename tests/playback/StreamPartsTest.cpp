#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/AudioQueue.h"
#include "playback/FailedItems.h"
#include "playback/FileBuffer.h"
#include "playback/UserHandle.h"
#include "playback/musicplayengine.h"

#include "MemoryBound.h"
#include "ReferenceDecode.h"
#include "ToneFiles.h"

#include "support/FileSizeLimit.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <atomic>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace {

FileBuffer bufferOf(int expected, int received)
{
    FileBuffer b;
    b.resetWithCapacity(expected);
    const QByteArray bytes(received, 'x');
    b.appendData(bytes.constData(), bytes.size());
    return b;
}

// Every unread byte, in order.
QByteArray readRest(FileBuffer& b)
{
    QByteArray read;
    char out[1200];
    while (const int n = b.getBytes(out, sizeof out))
        read.append(out, n);
    return read;
}

TEST(FileBuffer, readsWhatWasReceivedAndStopsAtItsEnd)
{
    FileBuffer b = bufferOf(10, 8);
    char out[1200];
    EXPECT_EQ(b.getBytes(out, 5), 5);
    EXPECT_TRUE(b.hasInDecodeData());
    EXPECT_EQ(b.getBytes(out, 1200), 3);
    EXPECT_EQ(b.getBytes(out, 1200), 0);
    EXPECT_EQ(b.playOffset(), 8);
    EXPECT_FALSE(b.hasInDecodeData());
    // Done only at the expected length, not at the received one.
    EXPECT_FALSE(b.isPlayDone());
    b.appendData("yy", 2);
    EXPECT_EQ(b.getBytes(out, 1200), 2);
    EXPECT_TRUE(b.isPlayDone());
    EXPECT_TRUE(b.isBufferFilled());
}

struct SeekCase {
    double pos;
    bool accepted;
    int offset;
};

TEST(FileBuffer, seeksOnlyWithinTheReceivedBytes)
{
    const SeekCase cases[] = {{4, true, 4}, {8, true, 8}, {8.7, false, 2}, {9, false, 2}, {-3, true, 0}, {0, true, 0}};
    for (const SeekCase& c : cases) {
        FileBuffer b = bufferOf(10, 8);
        char out[2];
        b.getBytes(out, 2);
        EXPECT_EQ(b.seek(c.pos), c.accepted) << c.pos;
        EXPECT_EQ(b.playOffset(), c.offset) << c.pos;
    }
    // Beyond the expected length the position stays at its end.
    FileBuffer longer = bufferOf(4, 8);
    EXPECT_TRUE(longer.seek(6));
    EXPECT_EQ(longer.playOffset(), 4);
}

// A song claimed to be 2 GB and sent far beyond the memory bound: memory holds no more than the
// bound, and every byte reads back in order and after a seek.
TEST(FileBuffer, holdsNoMoreThanItsBoundInMemoryAndReadsOnFromAFile)
{
    TempHome home;
    constexpr int kBound = 64 * 1024;
    FileBuffer::setMemoryBound(kBound);
    FileBuffer b;
    b.resetWithCapacity(2147483647);
    QByteArray sent;
    for (int i = 0; i < 40; ++i) {
        QByteArray piece(10000, char('a' + i % 26));
        piece[0] = char(i);
        b.appendData(piece.constData(), int(piece.size()));
        sent += piece;
        EXPECT_LE(b.memoryHeld(), kBound) << i;
    }
    FileBuffer::setMemoryBound(0);
    EXPECT_EQ(b.bufferedLength(), sent.size());
    EXPECT_EQ(readRest(b), sent);
    char out[1200];
    ASSERT_TRUE(b.seek(123456));
    EXPECT_EQ(b.getBytes(out, sizeof out), 1200);
    EXPECT_EQ(QByteArray(out, 1200), sent.mid(123456, 1200));
}

// A full disk under a song beyond the memory bound, whether no file can be made for it or its
// file fills on the way: the buffer holds the song from its read position on in memory, never
// more than its bound, and a piece it refuses is appended again from the bytes it holds up to (as
// the engine fetches them again). Read along, every byte of the song comes out once and in order.
// The bytes read are let go: a seek back to them is refused, and a restart there takes the song
// from that byte.
TEST(FileBuffer, onAFullDiskASongBeyondTheBoundGoesOnInAWindowOfMemory)
{
    struct Case {
        const char* name;
        rlim_t fileLimit;
    };
    const Case cases[] = {{"noFileAtAll", 4 * 1024}, {"aFileThatFills", 40 * 1024}};
    constexpr int kBound = 16 * 1024;
    QByteArray song;
    for (int i = 0; i < 200000; ++i)
        song.append(char(i * 7 % 251));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const MemoryBound bound(kBound);
        FileBuffer b;
        b.resetWithCapacity(int(song.size()));
        QByteArray read;
        int refused = 0;
        qint64 most = 0;
        {
            FileSizeLimit full(c.fileLimit);
            char out[3000];
            for (int turn = 0; b.bufferedLength() < song.size() && turn < 1000; ++turn) {
                const int from = b.bufferedLength();
                const int n = std::min(5000, int(song.size()) - from);
                if (!b.appendData(song.constData() + from, n))
                    ++refused;
                most = std::max(most, b.memoryHeld());
                read.append(out, b.getBytes(out, sizeof out));
            }
        }
        read += readRest(b);
        EXPECT_GT(refused, 0);
        EXPECT_LE(most, kBound);
        EXPECT_FALSE(b.inMemory()) << "a window is not the whole song";
        ASSERT_EQ(read.size(), song.size());
        EXPECT_TRUE(read == song);
        ASSERT_GT(b.windowStart(), 0);
        EXPECT_FALSE(b.seek(b.windowStart() - 1));
        b.restartAt(1000);
        EXPECT_EQ(b.bufferedLength(), 1000);
        EXPECT_TRUE(b.appendData(song.constData() + 1000, 100));
        char out[100];
        EXPECT_EQ(b.getBytes(out, sizeof out), 100);
        EXPECT_TRUE(QByteArray(out, 100) == song.mid(1000, 100));
    }
}

TEST(StreamErrors, textsOfTheErrorCodes)
{
    EXPECT_EQ(musicplayengine::stringForErrorCode(7), QStringLiteral("No audio data found."));
    EXPECT_EQ(musicplayengine::stringForErrorCode(14), musicplayengine::stringForErrorCode(16));
    EXPECT_EQ(musicplayengine::stringForErrorCode(17), QStringLiteral("Audio queue sxtop failed."));
    EXPECT_EQ(musicplayengine::stringForErrorCode(99), QStringLiteral("Audio playback failed"));
    EXPECT_EQ(musicplayengine::stringForErrorCode(19), QStringLiteral("Audio playback failed"));
}

TEST(StreamParser, fileTypeHintsByExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mp3", "MPG3"}, {"MP3", "adts"}, {"wav", "WAVE"}, {"aifc", "AIFC"}, {"aiff", "AIFF"}, {"m4a", "m4af"},
        {"mp4", "mp4f"}, {"caf", "caff"}, {"aac", "adts"}, {"", "adts"},     {"ogg", "adts"},
    };
    for (const auto& [ext, code] : cases) {
        const QByteArray c(code);
        const quint32 expected = quint32(quint8(c[0])) << 24 | quint32(quint8(c[1])) << 16 | quint32(quint8(c[2])) << 8
            | quint32(quint8(c[3]));
        EXPECT_EQ(musicplayengine::hintForFileExtension(QString::fromLatin1(ext)), expected) << ext;
    }
}

// Song bytes that are no audio but look like a lyric or subtitle text, whose demuxers read the
// whole stream into memory before they answer, are read as the hinted audio type, whose frame
// parser gathers what holds no frame only as far as its bound: the first answer comes after a
// few bytes of the stream, not after all of them.
TEST(StreamParser, bytesThatLookLikeTextAreReadAsTheHintedType)
{
    const struct {
        const char* look;
        QByteArray piece;
    } cases[] = {
        {"timed lyric", "[1,"},
        {"a list of numbers", "[" + QByteArray("1,").repeated(32767)},
        {"subtitles", "1\n00:00:01,000 --> 00:00:02,000\nla\n\n"},
    };
    constexpr qint64 kStream = 64LL * 1024 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        qint64 read = 0;
        AudioFileStream::Source source;
        source.read = [&](char* to, int capacity) {
            const int n = int(std::min<qint64>(capacity, kStream - read));
            for (int i = 0; i < n; ++i)
                to[i] = c.piece.at((read + i) % c.piece.size());
            read += n;
            return n;
        };
        source.seek = [](qint64, bool) { return false; };
        source.size = [] { return -1; }; // still arriving
        auto parser = AudioFileStream::open(fourCC("MPG3"), std::move(source), [](AudioFileStream::Property) {},
                                            [](const char*, quint32, quint32, const AudioStreamPacketDescription*) {});
        ASSERT_TRUE(parser);
        parser->parseNext();
        EXPECT_LT(read, 4 * 1024 * 1024);
    }
}

TEST(FailedItems, duplicatesAreKeptAndRemovedTogether)
{
    FailedItems items;
    items.addFailedItem(QStringLiteral("a"));
    items.addFailedItem(QStringLiteral("a"));
    items.addFailedItem(QString());
    EXPECT_TRUE(items.isFailedItem(QStringLiteral("a")));
    items.deleteFailedItem(QStringLiteral("a"));
    EXPECT_FALSE(items.isFailedItem(QStringLiteral("a")));
}

TEST(UserHandle, anyReasonPausesUntilAllAreReset)
{
    const auto h = UserHandle::userHandle();
    h->resetAllPauseStatus();
    EXPECT_FALSE(h->isUserPausePlay());
    h->setPausePlayBySystem(true);
    EXPECT_TRUE(h->isUserPausePlay());
    h->resetAllPauseStatus();
    EXPECT_FALSE(h->isUserPausePlay());
}

// The running state each report of a queue's listener saw, in order.
struct RunReports {
    std::mutex mutex;
    QList<bool> reports;

    void listenTo(AudioQueue& queue)
    {
        queue.addIsRunningListener([this](AudioQueue* q) {
            std::lock_guard l(mutex);
            reports.append(q->isRunning());
        });
    }
    QList<bool> reported()
    {
        std::lock_guard l(mutex);
        return reports;
    }
};

// An immediate stop (a seek) has stopped the queue when it returns: a buffer enqueued right after
// it waits for the next start, and that start is reported as a new run. Were the stop finished
// only when the queue's thread came round, the buffer would play in the old run, whose end would
// come under the new start unreported, leaving the stream waiting for a queue that never runs.
TEST(AudioQueue, anImmediateStopIsOverWhenItReturns)
{
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 0));
    AudioStreamBasicDescription format;
    format.mSampleRate = 44100;
    format.mFormatID = AV_CODEC_ID_MP3;
    format.mChannelsPerFrame = 2;
    std::atomic<int> buffersBack{0};
    // Before the queue: its end reports once more, on whatever road the test leaves by.
    RunReports runs;
    std::unique_ptr<AudioQueue> queue;
    const auto handedBack = [&](AudioQueue*, AudioQueue::Buffer*) { ++buffersBack; };
    ASSERT_EQ(AudioQueue::newOutput(format, handedBack, &queue, platform::AudioSink::create()), 0);
    runs.listenTo(*queue);
    const auto reported = [&] { return runs.reported(); };
    AudioQueue::Buffer* buffer = nullptr;
    ASSERT_EQ(queue->allocateBuffer(64, &buffer), 0);

    ASSERT_EQ(queue->start(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return reported() == QList<bool>{true}; }));
    ASSERT_EQ(queue->stop(true), 0);
    EXPECT_FALSE(queue->isRunning());
    double time = 0;
    EXPECT_EQ(queue->currentTime(&time), AudioQueue::ErrStopped);
    ASSERT_EQ(queue->enqueueBuffer(buffer, 0, nullptr), 0);
    ASSERT_EQ(queue->start(), 0);
    // The listener reads the state when it is called: the old run's end, reported on the
    // queue's thread, may already see the new run (three reports of running).
    ASSERT_TRUE(processEventsUntil([&] { return reported().endsWith(true) && reported().count(true) >= 2; }))
        << "the new run was not reported; reports: " << [&] {
               const QList<bool> r = reported();
               return ::testing::PrintToString(std::vector<bool>(r.begin(), r.end()));
           }();
    EXPECT_TRUE(processEventsUntil([&] { return buffersBack == 1; }));
    EXPECT_TRUE(queue->isRunning());
    queue.reset();
    platform::AudioSink::setFactory({});
}

// A queue asked to stop once its buffers have played, and paused before it has, holds the stop
// until it is started again: the song paused in its last seconds stays paused (and its last sound
// in the paused sink unheard) instead of ending.
TEST(AudioQueue, aPausedQueueEndsAfterItsBuffersOnlyOnceStartedAgain)
{
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    AudioStreamBasicDescription format;
    format.mSampleRate = 44100;
    format.mFormatID = AV_CODEC_ID_MP3;
    format.mChannelsPerFrame = 2;
    RunReports runs;
    std::unique_ptr<AudioQueue> queue;
    ASSERT_EQ(AudioQueue::newOutput(format, {}, &queue, std::make_unique<platform::CaptureAudioSink>(capture)), 0);
    runs.listenTo(*queue);
    const auto reported = [&] { return runs.reported(); };

    ASSERT_EQ(queue->start(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return reported() == QList<bool>{true}; }));
    ASSERT_EQ(queue->pause(), 0);
    ASSERT_EQ(queue->stop(false), 0);
    processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(queue->isRunning());
    EXPECT_EQ(reported(), QList<bool>{true});

    ASSERT_EQ(queue->start(), 0);
    EXPECT_TRUE(processEventsUntil([&] { return reported() == (QList<bool>{true, false}); }));
    EXPECT_FALSE(queue->isRunning());
}

// A sink that takes every write at once, unless paused, and keeps its sound and its length.
class WriteRecordingSink : public platform::AudioSink {
public:
    struct Record {
        std::mutex mutex;
        QVector<qint16> samples;
        QList<qint64> writes; // frames of each write
        // Frames written since the last reset: what a device would still play.
        qint64 held = 0;
        // drain() waits until released (or a reset): the sink's sound still plays.
        std::condition_variable change;
        bool holdDrain = false;
        int resets = 0;
        // As a device's buffer does, a paused sink holds a write until it is resumed or reset.
        bool paused = false;
        // Each write first waits for a reset, as if it began just after one.
        bool writesAfterAReset = false;
        int writesWaitingForAReset = 0;
        int writesEndedByAReset = 0; // while paused
        bool letGo = false;
        // The next write waits at its start until released, resets or not: the queue's thread
        // held up on its way into the sink.
        bool holdNextWrite = false;
        bool writeHeld = false;
    };
    explicit WriteRecordingSink(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    bool open(int, int channels) override
    {
        m_channels = channels;
        return true;
    }
    void write(const qint16* samples, qint64 frames) override
    {
        std::unique_lock l(m_record->mutex);
        if (std::exchange(m_record->holdNextWrite, false)) {
            m_record->writeHeld = true;
            m_record->change.notify_all();
            m_record->change.wait(l, [&] { return !m_record->writeHeld; });
        }
        m_record->samples.append(QVector<qint16>(samples, samples + frames * m_channels));
        m_record->writes.append(frames);
        m_record->held += frames;
        const auto patient = std::chrono::milliseconds(kPatientWaitMs);
        if (m_record->writesAfterAReset) {
            ++m_record->writesWaitingForAReset;
            const int before = m_record->resets;
            m_record->change.wait_for(l, patient, [&] { return m_record->resets != before; });
        }
        // Paused, the write waits for a resume or a reset; or for the test to let every write go,
        // once it has seen what it waits for.
        const int resets = m_record->resets;
        m_record->change.wait(l, [&] { return !m_record->paused || m_record->resets != resets || m_record->letGo; });
        if (m_record->resets != resets)
            ++m_record->writesEndedByAReset;
    }
    void pause() override
    {
        std::lock_guard l(m_record->mutex);
        m_record->paused = true;
    }
    void resume() override
    {
        std::lock_guard l(m_record->mutex);
        m_record->paused = false;
        m_record->change.notify_all();
    }
    void reset() override
    {
        std::lock_guard l(m_record->mutex);
        ++m_record->resets;
        m_record->held = 0;
        m_record->change.notify_all();
    }
    void drain() override
    {
        std::unique_lock l(m_record->mutex);
        const int resets = m_record->resets;
        m_record->change.wait(l, [&] { return !m_record->holdDrain || m_record->resets != resets; });
    }
    qint64 framesPlayed() const override { return 0; }

private:
    std::shared_ptr<Record> m_record;
    int m_channels = 0;
};

// Each write ends in a wait for the sink, and each wait in a wake-up of the queue's thread: the
// buffers that wait when the queue comes round reach the sink together, a second of sound or more
// a write, not a write a buffer; apart from the first packet of the run, which is heard at once.
// Nothing is lost or reordered on the way: the sound is FFmpeg's own decoding of the song.
// The packets of a tone, parsed as the engine parses a stream.
struct TonePackets {
    struct Packet {
        QByteArray bytes;
        AudioStreamPacketDescription desc;
    };
    QList<Packet> packets;
    std::unique_ptr<AudioFileStream> parser;

    explicit TonePackets(const QString& name)
        : m_song(ToneFiles::read(name))
    {
        parser = AudioFileStream::open(
            fourCC("MPG3"), AudioFileStream::memorySource(m_song.constData(), m_song.size()),
            [](AudioFileStream::Property) {},
            [&](const char* bytes, quint32, quint32 count, const AudioStreamPacketDescription* d) {
                for (quint32 i = 0; i < count; ++i)
                    packets.append({QByteArray(bytes + d[i].mStartOffset, int(d[i].mDataByteSize)), d[i]});
            });
        if (parser)
            while (parser->parseNext() == AudioFileStream::Ok) {
            }
    }
    // Queues every packet in buffers of the engine's size; the number of buffers, or -1.
    int enqueueAll(AudioQueue& queue) const
    {
        const quint32 capacity = musicplayengine::bufferCapacityFor(parser->packetSizeUpperBound());
        int buffers = 0;
        for (qsizetype first = 0; first < packets.size(); first += musicplayengine::kPacketsPerBuffer, ++buffers) {
            AudioQueue::Buffer* buffer = nullptr;
            if (queue.allocateBuffer(capacity, &buffer) != 0)
                return -1;
            std::vector<AudioStreamPacketDescription> descs;
            buffer->audioDataByteSize = 0;
            for (qsizetype i = first; i < std::min<qsizetype>(first + musicplayengine::kPacketsPerBuffer, packets.size());
                 ++i) {
                AudioStreamPacketDescription d = packets[i].desc;
                d.mStartOffset = buffer->audioDataByteSize;
                std::memcpy(buffer->audioData.get() + buffer->audioDataByteSize, packets[i].bytes.constData(),
                            size_t(packets[i].bytes.size()));
                buffer->audioDataByteSize += d.mDataByteSize;
                descs.push_back(d);
            }
            if (queue.enqueueBuffer(buffer, quint32(descs.size()), descs.data()) != 0)
                return -1;
        }
        return buffers;
    }

private:
    QByteArray m_song;
};

// A queue playing the whole tone into a recording sink; null when it could not be made or started.
std::unique_ptr<AudioQueue> playingInto(const TonePackets& tone, std::shared_ptr<WriteRecordingSink::Record> record)
{
    std::unique_ptr<AudioQueue> queue;
    if (AudioQueue::newOutput(tone.parser->dataFormat(), {}, &queue, std::make_unique<WriteRecordingSink>(record)) != 0
        || tone.enqueueAll(*queue) <= 0 || queue->start() != 0)
        return nullptr;
    return queue;
}

TEST(AudioQueue, buffersThatWaitReachTheSinkInWritesOfASecond)
{
    const QString path = ToneFiles::path(QStringLiteral("tone_4s.mp3"));
    const TonePackets tone(QStringLiteral("tone_4s.mp3"));
    ASSERT_TRUE(tone.parser);
    ASSERT_GT(tone.packets.size(), 100);
    const auto& parser = tone.parser;

    auto record = std::make_shared<WriteRecordingSink::Record>();
    std::atomic<int> buffersBack{0};
    std::unique_ptr<AudioQueue> queue;
    ASSERT_EQ(AudioQueue::newOutput(parser->dataFormat(), [&](AudioQueue*, AudioQueue::Buffer*) { ++buffersBack; },
                                    &queue, std::make_unique<WriteRecordingSink>(record)),
              0);
    const int buffers = tone.enqueueAll(*queue);
    ASSERT_GT(buffers, 0);
    ASSERT_EQ(queue->start(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return buffersBack == buffers; }));
    queue.reset();

    std::lock_guard l(record->mutex);
    const QVector<qint16> expected = referenceDecode(path);
    EXPECT_TRUE(record->samples == expected) << record->samples.size() << " samples written, " << expected.size()
                                             << " decoded from the file";
    const qint64 rate = qint64(parser->dataFormat().mSampleRate);
    ASSERT_GE(record->writes.size(), 3);
    EXPECT_LT(record->writes.first(), rate / 10) << "the run's first packet is written at once";
    for (qsizetype i = 1; i + 1 < record->writes.size(); ++i)
        EXPECT_GE(record->writes[i], rate) << "write " << i << " of " << record->writes.size();
    EXPECT_LT(record->writes.size(), buffers);
}

// A stop after the buffers ends the run only once the sink has played their sound: what comes
// after the end resets the sink or drops it, which cut the last of every song.
TEST(AudioQueue, aStopAfterTheBuffersEndsOnceTheSinkHasPlayedThem)
{
    const TonePackets tone(QStringLiteral("tone_4s.mp3"));
    ASSERT_TRUE(tone.parser);
    auto record = std::make_shared<WriteRecordingSink::Record>();
    record->holdDrain = true;
    std::atomic<int> buffersBack{0};
    std::unique_ptr<AudioQueue> queue;
    ASSERT_EQ(AudioQueue::newOutput(tone.parser->dataFormat(), [&](AudioQueue*, AudioQueue::Buffer*) { ++buffersBack; },
                                    &queue, std::make_unique<WriteRecordingSink>(record)),
              0);
    RunReports runs;
    runs.listenTo(*queue);
    const auto ends = [&] { return runs.reported().count(false); };
    const int buffers = tone.enqueueAll(*queue);
    ASSERT_GT(buffers, 0);
    ASSERT_EQ(queue->start(), 0);
    ASSERT_EQ(queue->stop(false), 0);
    ASSERT_TRUE(processEventsUntil([&] { return buffersBack == buffers; }));
    EXPECT_FALSE(processEventsUntil([&] { return ends() > 0; }, 200)) << "ended while its sound still played";
    EXPECT_TRUE(queue->isRunning());
    {
        std::lock_guard l(record->mutex);
        record->holdDrain = false;
        record->change.notify_all();
    }
    EXPECT_TRUE(processEventsUntil([&] { return ends() > 0; }));
    EXPECT_FALSE(queue->isRunning());
}

// A queue let go while its thread begins a write into its paused sink, just after the reset the
// queue sends as it goes: the paused sink holds that write until it is reset, and the queue
// resets it and ends while the sink is still paused. The engine closes its queue on the stream's
// thread as the song changes; the next song's start waited for that thread forever, and waits as
// long as the queue takes to end. Ending takes a few of the queue's 10 ms rounds; the bound is
// far above what a busy machine adds to that, and far under a wait a listener would notice.
TEST(AudioQueue, aQueueLetGoAsAWriteIntoItsPausedSinkBeginsEndsAtOnce)
{
    constexpr auto kAtOnce = std::chrono::milliseconds(2000);
    const TonePackets tone(QStringLiteral("tone_4s.mp3"));
    ASSERT_TRUE(tone.parser);
    auto record = std::make_shared<WriteRecordingSink::Record>();
    record->writesAfterAReset = true;
    std::unique_ptr<AudioQueue> queue = playingInto(tone, record);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(processEventsUntil([&] {
        std::lock_guard l(record->mutex);
        return record->writesWaitingForAReset > 0;
    }));
    ASSERT_EQ(queue->pause(), 0);
    std::chrono::steady_clock::duration took{};
    auto gone = std::async(std::launch::async, [&] {
        const auto began = std::chrono::steady_clock::now();
        queue.reset();
        took = std::chrono::steady_clock::now() - began;
    });
    const bool ended = gone.wait_for(std::chrono::milliseconds(kPatientWaitMs)) == std::future_status::ready;
    {
        // A queue that did not end is let go by its sink, so that the test ends.
        std::lock_guard l(record->mutex);
        record->letGo = true;
        record->change.notify_all();
    }
    gone.wait();
    EXPECT_TRUE(ended) << "the queue waited for its paused sink";
    EXPECT_LT(took, kAtOnce) << "the queue took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms to end";
    std::lock_guard l(record->mutex);
    EXPECT_TRUE(record->paused) << "nothing resumed the sink";
    EXPECT_EQ(record->writesEndedByAReset, 1);
}

// An immediate stop (as a seek makes) while the queue's thread is on its way into the sink with
// the stopped run's sound: the stop returns only once that write is over, nothing of it is left
// in the sink, and no write follows. It returned at once, and up to a second of the old place was
// heard after the seek, ahead of the new place, the position running ahead by as much; then a
// write that reached the sink between two of its resets was left there, to be heard.
TEST(AudioQueue, anImmediateStopReturnsOnlyOnceTheStoppedRunsWriteIsOver)
{
    const TonePackets tone(QStringLiteral("tone_4s.mp3"));
    ASSERT_TRUE(tone.parser);
    auto record = std::make_shared<WriteRecordingSink::Record>();
    record->holdNextWrite = true;
    std::unique_ptr<AudioQueue> queue = playingInto(tone, record);
    ASSERT_TRUE(queue);
    const auto held = [&] {
        std::lock_guard l(record->mutex);
        return record->writeHeld;
    };
    ASSERT_TRUE(processEventsUntil(held));
    const auto resets = [&] {
        std::lock_guard l(record->mutex);
        return record->resets;
    };
    const int resetsBefore = resets();

    auto stopped = std::async(std::launch::async, [&] { return queue->stop(true); });
    // The write is let go only once the stop is under way (its reset of the sink came): on a busy
    // machine the stop's thread may start late, and the queue would write on meanwhile.
    ASSERT_TRUE(processEventsUntil([&] { return resets() != resetsBefore; }));
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the stop returned while its run's write was still to reach the sink";
    {
        std::lock_guard l(record->mutex);
        record->writeHeld = false;
        record->change.notify_all();
    }
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kPatientWaitMs)), std::future_status::ready);
    EXPECT_EQ(stopped.get(), 0);
    const auto writes = [&] {
        std::lock_guard l(record->mutex);
        return record->writes.size();
    };
    const qsizetype atTheStop = writes();
    EXPECT_EQ(atTheStop, 1);
    {
        std::lock_guard l(record->mutex);
        EXPECT_EQ(record->held, 0) << "the stopped run's sound waits in the sink, to be heard after the seek";
    }
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(writes(), atTheStop) << "the stopped run wrote on";
}

} // namespace
