#include "AppRun.h"

#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "platform/AppThreads.h"
#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "platform/MainThread.h"
#include "platform/QuitSignal.h"
#include "screens/shell/loginview.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/SettleWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

const QString kConfigPath = QStringLiteral("/new/app/i/config.php");

// When the quit comes: right after start(), once the window has painted, or once the
// configuration fetch is under way.
enum class QuitAt { Started, Launched, ConfigurationAsked };

// A service whose configuration answer drips for minutes; every other request gets 404.
QString quitWhileTheConfigurationDrips(const QString& home, QuitAt at)
{
    FakeService service;
    FakeService::Reply drip = FakeService::Reply::json(QByteArray(4000, ' ') + "{\"status\":1,\"configver\":9}");
    drip.chunkSize = 1;
    drip.chunkDelayMs = 50;
    service.route(QStringLiteral("*"), kConfigPath, drip);
    ServiceHost::setOverride(service.baseUrl());
    platform::AppHome::setOverride(home);
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    {
        AppDelegate app;
        app.start();
        if (at == QuitAt::Launched)
            CHECK(processEventsUntil([&] { return app.launched(); }), "window never painted");
        if (at == QuitAt::ConfigurationAsked)
            CHECK(processEventsUntil([&] { return service.requestCount(kConfigPath) > 0; }), "configuration not asked");
        app.shutdown();
        // What start-up waited for ended with the quit, long before the answer could have.
        CHECK(settleWork(30000), "start-up still waits for the service after the quit");
        CHECK(!MVProxyServer::isBound(), "the MV proxy was bound after the quit");
        CHECK(!P2PMgr::current(), "the peer-to-peer network outlives the quit");
    }
    return {};
}

void runToTheEnd(QuitAt at, const QString& home)
{
    const QString failure = quitWhileTheConfigurationDrips(home, at);
    std::fprintf(stderr, "%s\n", qPrintable(failure));
    // The static objects go as at the end of main(): none may point into the freed network.
    std::exit(failure.isEmpty() ? 0 : 2);
}

// The greeting's thread as the quit meets it: it asks the main thread for the sound device (through
// a thread that waits for it) just as the quit begins, and would then sleep out its seconds on a clock
// that nobody moves. Static, as the thread may outlive the function that made them.
std::atomic<bool> g_greetingAsks{false};
std::atomic<bool> g_greetingGoesOn{false};
std::atomic<bool> g_greeted{false};

QString quitWhileTheGreetingAsksForTheDevice(const QString& home)
{
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    platform::AppHome::setOverride(home);
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    platform::AudioSink::setFactory([]() -> std::unique_ptr<platform::AudioSink> {
        g_greetingAsks = true;
        while (!g_greetingGoesOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Through a thread of the output's own: the greeting, a job of AppThreads, may not wait
        // for the main thread itself.
        std::thread asking([] { platform::performOnMain([] {}, true); });
        asking.join();
        return std::make_unique<platform::CaptureAudioSink>(std::make_shared<platform::CaptureAudioSink::Capture>());
    });
    loginview::setFinishedHook([](qint64) { g_greeted = true; });
    {
        AppDelegate app;
        app.start();
        CHECK(processEventsUntil([] { return g_greetingAsks.load(); }), "the greeting never asked for a device");
        g_greetingGoesOn = true;
        app.shutdown();
        CHECK(g_greeted, "the greeting's thread outlived the quit");
        CHECK(platform::AppThreads::count() == 0, "a thread the application started outlived the quit");
    }
    return {};
}

// An output that takes the greeting's first piece and then nothing until it is reset, as a sound
// server takes a new stream's first pieces and the next ones only a second or more later.
std::atomic<bool> g_outputWaits{false};
std::atomic<bool> g_writeCut{false};

class HeldOutput : public platform::AudioSink {
public:
    bool open(int, int) override { return true; }
    void write(const qint16*, qint64 frames) override
    {
        if (m_played.fetch_add(frames) > 0) {
            std::unique_lock l(m_mutex);
            g_outputWaits = true;
            g_writeCut = m_changed.wait_for(l, std::chrono::seconds(30), [this] { return m_reset; });
        }
    }
    void reset() override
    {
        std::lock_guard l(m_mutex);
        m_reset = true;
        m_changed.notify_all();
    }
    qint64 framesPlayed() const override { return m_played; }

private:
    std::atomic<qint64> m_played{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reset = false;
};

QString quitWhileTheGreetingWaitsForItsOutput(const QString& home)
{
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    platform::AppHome::setOverride(home);
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    platform::AudioSink::setFactory([] { return std::make_unique<HeldOutput>(); });
    AppDelegate app;
    app.start();
    CHECK(processEventsUntil([] { return g_outputWaits.load(); }), "the greeting never waited for its output");
    app.shutdown();
    CHECK(g_writeCut, "the quit waited for the output to take the greeting's piece");
    return {};
}

// A stop signal is marked at once, but the main loop hears it only once it turns again: a first
// screen built on a slow disk holds the loop, and the launch (at the paint) or the second phase
// (when its time comes) may run first. Neither runs after the signal: each writes settings, on
// such a disk a wait of seconds for each write, all of it before the quit.
QString aStopSignalLeavesTheRestOfTheStartUndone(const QString& home, bool beforeThePaint)
{
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    platform::AppHome::setOverride(home);
    const auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    AppDelegate app;
    app.start();
    if (!beforeThePaint)
        CHECK(processEventsUntil([&] { return app.launched(); }), "window never painted");
    platform::QuitSignal::markAsked();
    processEventsUntil([] { return false; }, 500); // the window paints meanwhile
    clock->advance(AppDelegate::kSecondPhaseDelayMs);
    QApplication::processEvents();
    CHECK(beforeThePaint ? !app.launched() : !app.secondPhaseDone(), "the start went on after the stop signal");
    app.shutdown();
    return {};
}

} // namespace

// Whatever moment of the greeting the quit meets, the greeting has ended when the quit is over, and
// the process ends as main() ends. A greeting left waiting for the main thread held up the end
// for ever in the destruction of what it waited on.
TEST(QuitDuringStart, AQuitEndsTheGreetingWhereverItIs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_QUIT_GREETING_HOME");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        EXPECT_EXIT(
            {
                const QString failure = quitWhileTheGreetingAsksForTheDevice(home.path());
                std::fprintf(stderr, "%s\n", qPrintable(failure));
                // A failure ends without the static objects: a thread still waiting would hold up
                // their destruction for ever.
                if (!failure.isEmpty())
                    std::_Exit(2);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A quit while the greeting waits for its output to take a piece ends that wait: the output may
// take its time (a sound server took nothing for 1.4 s after a new stream's first pieces).
TEST(QuitDuringStart, AQuitCutsShortTheGreetingsWaitForItsOutput)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_QUIT_OUTPUT_HOME");
    EXPECT_EXIT(
        {
            const QString failure = quitWhileTheGreetingWaitsForItsOutput(home.path());
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            std::exit(failure.isEmpty() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each quit in a process of its own, ended as main() ends, several times at each moment.
TEST(QuitDuringStart, AQuitWhileTheConfigurationDripsEndsAtOnceAndBindsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_QUIT_TEST_HOME");
    for (QuitAt at : {QuitAt::Started, QuitAt::Launched, QuitAt::ConfigurationAsked})
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(testing::Message() << "moment " << int(at) << ", run " << run);
            EXPECT_EXIT(runToTheEnd(at, home.path()), ::testing::ExitedWithCode(0), "");
        }
}

TEST(QuitDuringStart, AStopSignalLeavesTheRestOfTheStartUndone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_QUIT_SIGNAL_HOME");
    for (bool beforeThePaint : {true, false}) {
        SCOPED_TRACE(beforeThePaint ? "before the paint" : "after the paint");
        EXPECT_EXIT(
            {
                const QString failure = aStopSignalLeavesTheRestOfTheStartUndone(home.path(), beforeThePaint);
                std::fprintf(stderr, "%s\n", qPrintable(failure));
                std::exit(failure.isEmpty() ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
