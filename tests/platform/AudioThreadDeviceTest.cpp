#include "platform/AudioDeviceHandle.h"
#include "platform/AudioStream.h"
#include "platform/AudioThreadDevice.h"
#include "platform/QtAudioSink.h"
#include "platform/SoundServer.h"
#include "support/AudioDevicesKnown.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

bool within(std::chrono::milliseconds bound, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < bound.count())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// What a device's streams go through, set and read by the test's thread and the audio thread.
struct StreamLog {
    // The first stream does not start, as one whose server does not answer yet: the next is
    // tried a second later.
    bool firstFails = false;
    // The streams fail once playing, as when their server went: the device drops them.
    std::atomic<bool> failing{false};
    // A stream's stop waits for this before it turns the thread's loop, as Qt's stream does.
    std::atomic<bool> stopGoesOn{true};
    std::atomic<int> opened{0};
    std::atomic<bool> suspended{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> deletedWhileStopping{false};
    std::atomic<bool> deleted{false};
};

class LoggedStream : public platform::AudioStream {
public:
    explicit LoggedStream(std::shared_ptr<StreamLog> log)
        : m_log(std::move(log))
    {
        m_log->suspended = false;
        ++m_log->opened;
    }
    ~LoggedStream() override
    {
        m_log->stopping = true;
        within(std::chrono::seconds(10), [this] { return m_log->stopGoesOn.load(); });
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        m_log->stopping = false;
    }
    QIODevice* input() const override { return nullptr; }
    int error() const override { return m_log->failing ? 2 : 0; }
    qint64 bufferSize() const override { return 0; }
    void suspend() override { m_log->suspended = true; }
    void resume() override { m_log->suspended = false; }
    void stop() override {}

private:
    std::shared_ptr<StreamLog> m_log;
};

class LoggedDevice : public platform::AudioThreadDevice {
public:
    explicit LoggedDevice(std::shared_ptr<StreamLog> log)
        : m_log(std::move(log))
    {
    }
    ~LoggedDevice() override
    {
        m_log->deletedWhileStopping = m_log->stopping.load();
        end();
        m_log->deleted = true;
    }

protected:
    const char* kind() const override { return "test stream"; }
    std::unique_ptr<platform::AudioStream> openStream() override
    {
        if (m_tries++ == 0 && m_log->firstFails)
            return nullptr;
        return std::make_unique<LoggedStream>(m_log);
    }
    void noteStarted(bool) override {}

private:
    std::shared_ptr<StreamLog> m_log;
    int m_tries = 0;
};

// The audio thread starts streams only once the devices are loaded, which needs a server.
bool devicesLoaded()
{
    return platform::soundServerListens() && audioDevicesKnown() && platform::AudioThread::devicesReady();
}

} // namespace

// A pause asked while no stream plays (the first did not start, or one failed and the next is
// looked for) holds the stream that starts after it: a paused recorder records nothing.
TEST(AudioThreadDevice, AStreamStartedAfterASuspendStartsSuspended)
{
    if (!devicesLoaded())
        GTEST_SKIP() << "no sound server: the audio thread starts no stream without one";
    auto log = std::make_shared<StreamLog>();
    log->firstFails = true;
    platform::AudioDeviceHandle handle(new LoggedDevice(log));
    handle.post([](platform::AudioThreadDevice& device) { device.start(); });
    handle.suspend();
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return log->opened == 1; })) << "no stream started";
    EXPECT_TRUE(within(std::chrono::seconds(2), [&] { return log->suspended.load(); }))
        << "the stream started after the suspend plays";
    handle.resume();
    EXPECT_TRUE(within(std::chrono::seconds(2), [&] { return !log->suspended; }));
}

// The device's owner lets it go while its failed stream stops: the deletion, delivered by the
// events the stopping stream turns, waits until the stream has stopped, instead of deleting the
// device under the call that stops it.
TEST(AudioThreadDevice, ADeviceLetGoWhileItsStreamStopsGoesAfterTheStop)
{
    if (!devicesLoaded())
        GTEST_SKIP() << "no sound server: the audio thread starts no stream without one";
    auto log = std::make_shared<StreamLog>();
    {
        platform::AudioDeviceHandle handle(new LoggedDevice(log));
        handle.post([](platform::AudioThreadDevice& device) { device.start(); });
        ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return log->opened == 1; })) << "no stream started";
        log->stopGoesOn = false;
        log->failing = true;
        ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return log->stopping.load(); }))
            << "the failed stream was not dropped";
    }
    log->stopGoesOn = true;
    EXPECT_TRUE(within(std::chrono::seconds(10), [&] { return log->deleted.load(); })) << "the device never went";
    EXPECT_FALSE(log->deletedWhileStopping) << "the device was deleted while its stream stopped";
}

// A writer that falls behind (a decoder on a busy machine) leaves the device nothing to take for a
// moment: once sound comes again the device takes it, instead of the song going on into nothing.
TEST(AudioThreadDevice, AnOutputLeftWithNothingToPlayTakesTheSoundThatComesAfter)
{
    if (!devicesLoaded())
        GTEST_SKIP() << "no sound server: the audio thread starts no stream without one";
    const LogCapture log("mubix.platform");
    std::vector<qint16> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = qint16(i % 16 < 8 ? 8000 : -8000);
    platform::QtAudioSink sink;
    ASSERT_TRUE(sink.open(8000, 1));
    sink.write(tone.data(), 2000);
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return sink.framesPlayed() >= 2000; }))
        << "the device never took the first quarter second";
    // The device has asked for more and found nothing, many times over.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int second = 0; second < 5; ++second)
        sink.write(tone.data(), 8000);
    sink.drain();
    EXPECT_EQ(sink.framesPlayed(), 2000 + 5 * 8000);
    EXPECT_TRUE(log.linesWith({QStringLiteral("took nothing")}).isEmpty())
        << "the device took nothing more after it was left without sound: " << log.lines().join('\n').toStdString();
}
