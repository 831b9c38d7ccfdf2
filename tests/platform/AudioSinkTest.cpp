#include "platform/AudioDevices.h"
#include "platform/CaptureAudioSink.h"
#include "platform/NullAudioSink.h"
#include "platform/OutputQueue.h"
#include "platform/QtAudioSink.h"
#include "platform/SoundServer.h"
#include "support/SetVariable.h"

#include <QLocalServer>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(NullAudioSink, consumesSamplesAtTheirOwnPace)
{
    platform::NullAudioSink sink;
    ASSERT_TRUE(sink.open(8000, 2));
    const std::vector<qint16> samples(8000 * 2 * 3 / 10, 0); // 0.3 s
    QElapsedTimer timer;
    timer.start();
    sink.write(samples.data(), qint64(samples.size() / 2));
    // The sink holds a tenth of a second; the rest had to be played first.
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_LE(sink.framesPlayed(), 2400);

    sink.pause();
    const qint64 held = sink.framesPlayed();
    // A second sink playing at the same pace shows that time went by while the first was paused.
    platform::NullAudioSink witness;
    ASSERT_TRUE(witness.open(8000, 2));
    const std::vector<qint16> twentieth(400 * 2, 0);
    witness.write(twentieth.data(), 400);
    while (witness.framesPlayed() < 400)
        std::this_thread::yield();
    EXPECT_EQ(sink.framesPlayed(), held);
    sink.resume();
    sink.reset();
    EXPECT_GE(sink.framesPlayed(), held);
}

TEST(CaptureAudioSink, keepsEverySampleItIsGiven)
{
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    auto sink = platform::CaptureAudioSink::factory(capture)();
    ASSERT_TRUE(sink->open(44100, 2));
    const std::vector<qint16> samples{1, 2, 3, 4, 5, 6};
    sink->write(samples.data(), 3);
    EXPECT_EQ(sink->framesPlayed(), 3);
    EXPECT_EQ(capture->frames(), 3);
    EXPECT_EQ(capture->samples, (QVector<qint16>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(sink->open(0, 2));

    // Each sink copies its own frames, whatever another sink of the capture opened since.
    auto other = platform::CaptureAudioSink::factory(capture)();
    ASSERT_TRUE(other->open(44100, 1));
    sink->write(samples.data(), 1);
    EXPECT_EQ(capture->samples, (QVector<qint16>{1, 2, 3, 4, 5, 6, 1, 2}));
}

} // namespace

TEST(QtAudioSinkTest, PauseAndResumeFromAWorkerNeverWaitForTheMainThread)
{
    // The engine pauses under its queue's lock while the main thread may be waiting for that
    // lock: a pause that waited for the main thread would freeze both.
    // A plain mutex polled with try_lock: the sanitizer cannot follow a timed lock
    // (pthread_mutex_clocklock) and would report its unlock as one of an unlocked mutex.
    std::mutex queueLock;
    std::atomic<bool> holding{false}, done{false};
    {
        platform::QtAudioSink sink;
        std::thread worker([&] {
            std::lock_guard lock(queueLock);
            holding = true;
            sink.pause();
            sink.resume();
            done = true;
        });
        while (!holding)
            std::this_thread::yield();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool acquired = queueLock.try_lock();
        while (!acquired && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            acquired = queueLock.try_lock();
        }
        EXPECT_TRUE(acquired);
        if (acquired)
            queueLock.unlock();
        while (!done) // lets a waiting call through, so a failure does not hang the run
            QCoreApplication::processEvents();
        worker.join();
    }
    QCoreApplication::processEvents(); // calls still queued for the destroyed sink are dropped
}

TEST(AudioDevicesTest, TheDevicesComeFromThePluginLoadedWithTheFirstCall)
{
    const platform::AudioDevices& devices = platform::AudioDevices::instance();
    EXPECT_TRUE(platform::AudioDevices::loaded()) << "the plugin was not found beside the tests";
    const QByteArray output = devices.defaultOutput();
    EXPECT_TRUE(output.isEmpty() || devices.outputs().contains(output)) << output.constData();
}

// The sink's device lives on the audio thread: a main thread that does not turn (joining the
// writer's thread, as a stop does) holds neither the sink's opening, its writes, nor its end.
// With a sound server the sound goes to it, without one into nothing.
TEST(QtAudioSinkTest, PlaysAndGoesWhileTheMainThreadDeliversNoCall)
{
    std::atomic<bool> done{false};
    std::atomic<qint64> played{0};
    QElapsedTimer timer;
    timer.start();
    // The main thread only looks at the clock: it delivers no call.
    std::thread writer([&] {
        {
            platform::QtAudioSink sink;
            EXPECT_TRUE(sink.open(8000, 2));
            const std::vector<qint16> half(4000 * 2, 0);
            sink.write(half.data(), 4000);
            sink.drain();
            played = sink.framesPlayed();
        }
        done = true;
    });
    while (!done && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done) << "the sink waited for the main thread";
    while (!done) // lets a waiting call through, so a failure does not hang the run
        QCoreApplication::processEvents();
    writer.join();
    EXPECT_EQ(played, 4000);
}

// A device that stops taking sound (its server stopped answering, or went) holds the writer a few
// seconds at most: the song goes on into nothing at its pace, and the device takes over again
// once it pulls.
TEST(QtAudioSinkTest, AWriterGoesOnWhenItsDeviceStopsTaking)
{
    platform::OutputQueue queue;
    queue.configure(8000, 1);
    queue.setDeviceUp(true, 0);
    std::vector<char> buffer(8000);
    // The device takes a tenth of a second of sound, then nothing more.
    EXPECT_EQ(queue.pull(buffer.data(), 1600), 0);
    const std::vector<qint16> second(8000, 0);
    QElapsedTimer timer;
    timer.start();
    queue.write(second.data(), 8000);
    // A quarter second may wait; the rest was played without the device after its silence.
    const qint64 silence = platform::OutputQueue::kDeviceSilence.count();
    EXPECT_GE(timer.elapsed(), silence);
    EXPECT_LT(timer.elapsed(), silence + 2000);
    EXPECT_GE(queue.framesPlayed(), 8000 - 2000);
    // The device pulls again: it takes what is left, and what it takes counts. How much is left
    // depends on how soon the writer woke once it had room (a writer woken late finds all of it
    // due and played), so the device first takes all of it, then a part of a further write.
    const qint64 before = queue.framesPlayed();
    EXPECT_EQ(queue.pull(buffer.data(), qint64(buffer.size())), (8000 - before) * 2);
    EXPECT_EQ(queue.framesPlayed(), 8000);
    queue.write(second.data(), 1600);
    EXPECT_EQ(queue.pull(buffer.data(), 1600), 1600);
    EXPECT_EQ(queue.framesPlayed(), 8000 + 800);
    // A paused queue plays nothing into nothing; a reset lets the writer go at once.
    queue.setPaused(true);
    const qint64 paused = queue.framesPlayed();
    std::thread resetter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        queue.reset();
    });
    queue.write(second.data(), 8000);
    resetter.join();
    EXPECT_EQ(queue.framesPlayed(), paused);
}

// Whether a sound server listens is asked before each sink: the answer follows the socket, so a
// server started after the application plays the next song, and one that went leaves the silent
// sink. The look never waits for the server to answer.
TEST(SoundServer, ListensWhereItsSocketIsNamedAndTakesConnections)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("native"));
    QLocalServer server; // accepts and never answers
    ASSERT_TRUE(server.listen(path));
    const QByteArray socket = path.toUtf8();
    const QByteArray missing = dir.filePath(QStringLiteral("none")).toUtf8();
    struct Case {
        QByteArray pulseServer;
        QByteArray runtime;
        bool listens;
    };
    const Case cases[] = {
        {"unix:" + socket, "", true},
        {socket, "", true},
        {"unix:" + missing + " unix:" + socket, "", true},
        {"{0123}unix:" + socket, "", true},
        {"unix:" + missing, "", false},
        {"tcp:127.0.0.1:4713", "", true},
        {"", dir.path().toUtf8() + "/runtime", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulseServer.constData());
        const SetVariable pulse("PULSE_SERVER", c.pulseServer);
        if (c.pulseServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        const SetVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(platform::soundServerListens(), c.listens);
    }
    // The runtime folder's socket, there once the server starts and gone once it stops.
    const SetVariable runtime("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const SetVariable pulse("PULSE_SERVER", "");
    qunsetenv("PULSE_SERVER");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pulse")));
    EXPECT_FALSE(platform::soundServerListens());
    QLocalServer late;
    ASSERT_TRUE(late.listen(dir.filePath(QStringLiteral("pulse/native"))));
    EXPECT_TRUE(platform::soundServerListens());
    late.close();
    EXPECT_FALSE(platform::soundServerListens());
}
