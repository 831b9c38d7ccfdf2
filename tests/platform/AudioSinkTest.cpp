#include "platform/AudioDevices.h"
#include "platform/CaptureAudioSink.h"
#include "platform/NullAudioSink.h"
#include "platform/QtAudioSink.h"

#include <QCoreApplication>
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
