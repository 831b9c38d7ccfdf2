#include "ShellFixture.h"

#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "platform/MainThread.h"
#include "screens/shell/CrashHandler.h"
#include "screens/shell/loginview.h"
#include "support/ProcessEvents.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// A 16-bit stereo WAV of a tone, of whole seconds.
QByteArray wav(int seconds, int rate = 8000)
{
    QByteArray pcm(qsizetype(seconds) * rate * 4, '\x10');
    QByteArray out("RIFF");
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    u32(quint32(36 + pcm.size()));
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(quint32(rate));
    u32(quint32(rate * 4));
    u16(4);
    u16(16);
    out.append("data");
    u32(quint32(pcm.size()));
    return out + pcm;
}

class Greeting : public ShellFixture {
protected:
    void TearDown() override
    {
        loginview::setFinishedHook({});
        platform::AudioSink::setFactory({});
        ShellFixture::TearDown();
    }
    QString write(const QByteArray& data)
    {
        const QString path = home->file("greeting.wav");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
};

// The greeting thread sleeps on the clock; the test moves it on.
qint64 playOnThread(platform::ManualClock& clock, const QString& path)
{
    std::atomic<qint64> frames{-1};
    std::thread t([&] { frames = loginview::playbackgrounbSound(path); });
    processEventsUntil([&] { return clock.sleepingThreads() > 0 || frames >= 0; });
    clock.advance(loginview::kPlaySeconds * 1000);
    t.join();
    return frames;
}

} // namespace

TEST_F(Greeting, PlaysAShortSoundWholeAndCutsALongOneAtThreeSeconds)
{
    EXPECT_EQ(playOnThread(*clock, write(wav(2))), 2 * 8000);
    EXPECT_EQ(playOnThread(*clock, write(wav(6))), 3 * 8000);
    EXPECT_EQ(playOnThread(*clock, write("RIFF....WAVE")), 0);
    EXPECT_EQ(playOnThread(*clock, home->file("missing.wav")), 0);
}

// The application's end closes the main thread to calls while it joins the greeting's thread:
// the sound stops between two of its pieces, and the quit does not wait out its seconds.
TEST_F(Greeting, TheApplicationsEndStopsTheSoundBetweenTwoPieces)
{
    const auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 1.0));
    const QString path = write(wav(6));
    std::atomic<qint64> frames{-1};
    std::thread t([&] { frames = loginview::playbackgrounbSound(path); });
    ASSERT_TRUE(processEventsUntil([&] { return capture->frames() > 0; }));
    bool stopped = false;
    platform::whileMainThreadClosed([&] {
        for (int ms = 0; ms < 2000 && frames < 0; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = frames >= 0;
    });
    // A greeting that played on ends once its sleep on the clock is over.
    while (frames < 0) {
        clock->advance(loginview::kPlaySeconds * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    t.join();
    EXPECT_TRUE(stopped) << "the greeting played on while the application ended";
    EXPECT_LT(frames, 3 * 8000);
    EXPECT_EQ(capture->frames(), frames);
}

TEST_F(Greeting, SettingOffStartsNothingAndTheBundleSoundPlays)
{
    ConfigProtocol::setPlayHelloMubx(false);
    EXPECT_FALSE(loginview::playHelloMubix());
    ConfigProtocol::setPlayHelloMubx(true);
    std::atomic<qint64> played{-1};
    loginview::setFinishedHook([&](qint64 frames) { played = frames; });
    ASSERT_TRUE(loginview::playHelloMubix());
    processEventsUntil([&] { return clock->sleepingThreads() > 0; });
    clock->advance(3000);
    ASSERT_TRUE(processEventsUntil([&] { return played >= 0; }));
    EXPECT_GT(played, 44100) << "the bundle's greeting is over a second long";
}

TEST_F(Greeting, CleanEndFlagCountsAFailureOnlyAfterTheFirstRunOfTheVersion)
{
    struct Case {
        QString stored;
        bool cleanEnd;
        bool failed;
    };
    for (const Case& c : {Case{QString(), false, false}, Case{"1019", false, false}, Case{"1020", false, true},
                          Case{"1020", true, false}}) {
        if (!c.stored.isNull())
            ConfigProtocol::setAppVersion(c.stored);
        ConfigProtocol::setUsingSucess(c.cleanEnd);
        EXPECT_EQ(CrashHandler::previousRunFailed(), c.failed) << c.stored.toStdString() << c.cleanEnd;
        EXPECT_EQ(ConfigProtocol::appVersion(), "1020");
        EXPECT_FALSE(ConfigProtocol::usingSuccess());
    }
}

// A child runs a death test's body again up to its own death: it finds the parent's home by
// name. The home of the test, set for the whole test.
class CrashReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        QString path = qEnvironmentVariable(kHomeVariable);
        if (path.isEmpty()) {
            made = std::make_unique<QTemporaryDir>();
            path = made->path();
            qputenv(kHomeVariable, path.toLocal8Bit());
        }
        platform::AppHome::setOverride(path);
        platform::AppHome::ensureBaseFolders();
        ConfigProtocol::resetCache();
    }
    void TearDown() override
    {
        if (made)
            qunsetenv(kHomeVariable);
        ConfigProtocol::resetCache();
        platform::AppHome::setOverride(QString());
    }

    static constexpr const char* kHomeVariable = "MUBIX_SHELL_CRASH_HOME";
    std::unique_ptr<QTemporaryDir> made;
};

// A run that dies of a signal leaves a report that the next start keeps, once.
TEST_F(CrashReport, AFatalSignalIsReportedAtTheNextStart)
{
    EXPECT_DEATH(
        {
            CrashHandler::install();
            std::raise(SIGSEGV);
        },
        "");
    ASSERT_TRUE(CrashHandler::collectLastCrash());
    EXPECT_EQ(ConfigProtocol::getErroName(), "FatalSignal");
    EXPECT_TRUE(ConfigProtocol::getErrocontent().startsWith("FatalSignal<br>signal 11<br>"));
    EXPECT_FALSE(QFile::exists(CrashHandler::reportPath()));
    EXPECT_FALSE(CrashHandler::collectLastCrash()) << "reported once";
}

// An exception nobody catches, on a worker thread: its type and message are kept.
TEST_F(CrashReport, AnUncaughtExceptionIsReportedWithItsMessage)
{
    EXPECT_DEATH(
        {
            CrashHandler::install();
            std::thread([] { throw std::runtime_error("disk gone"); }).join();
        },
        "");
    ASSERT_TRUE(CrashHandler::collectLastCrash());
    EXPECT_TRUE(ConfigProtocol::getErrocontent().contains("disk gone"));
}
