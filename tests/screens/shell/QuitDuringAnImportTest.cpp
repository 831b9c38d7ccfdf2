#include "AppRun.h"

#include "library/DeviceMusicLibrary.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "platform/AppThreads.h"
#include "platform/NotificationCenter.h"
#include "settings/ServiceHost.h"
#include "statistic/StatisticAppState.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Songs in a music folder of the home's own, the device library's from now on.
void fillMusicFolder(const QString& home)
{
    const QString music = home + QStringLiteral("/Music");
    QDir().mkpath(music);
    for (int i = 0; i < 3; ++i) {
        QFile file(music + QStringLiteral("/song%1.mp3").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(ToneFiles::mp3(1));
    }
    DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(music);
}

// A quit that never ends fails the child instead of holding up the test run.
void failIfTheQuitHangs()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fprintf(stderr, "the quit did not end within a minute\n");
        std::_Exit(3);
    }).detach();
}

bool importReading() { return HDLocalSyncMgr::localSyncMgr()->isMusicListUpdating(); }

// The window went out of sight as the application came up: the start-up thread's import pauses
// at its first song until the window is back, and the quit comes meanwhile.
QString quitWhileTheStartImportWaits(const QString& home)
{
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    platform::AppHome::setOverride(home);
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    fillMusicFolder(home);
    // The launch puts the delegate's own test in its place, which asks the same.
    HDitoolsMonitorData::setBackgroundTest([] { return true; });
    {
        AppDelegate app;
        StatisticAppState::setInBackground(true);
        app.start();
        CHECK(processEventsUntil(importReading), "the start's import never began its read");
        processEventsUntil([] { return false; }, 100);
        CHECK(importReading(), "the start's import did not pause in the background");
        failIfTheQuitHangs();
        app.shutdown();
        CHECK(!importReading() && !HDLocalSyncMgr::localSyncMgr()->isSynching(), "the import did not end with the quit");
    }
    return {};
}

// The now-playing screen asks for an import while the window is minimised: its thread pauses
// at the first song, and the quit comes meanwhile.
QString quitWhileTheNowPlayingImportWaits(const QString& home)
{
    fillMusicFolder(home);
    AppRun run(home);
    run.app.waitForStartupThread();
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    run.app.window()->showMinimized();
    CHECK(run.app.bToBackground(), "the minimised window is not the background");
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_music_synch_for_playView"));
    CHECK(processEventsUntil(importReading), "the now-playing import never began its read");
    failIfTheQuitHangs();
    run.app.shutdown();
    CHECK(platform::AppThreads::count() == 0, "the import's thread outlived the quit");
    CHECK(!importReading() && !HDLocalSyncMgr::localSyncMgr()->isSynching(), "the import did not end with the quit");
    return {};
}

} // namespace

// Each quit in a process of its own, as main() runs it. An import paused while the window is
// out of sight held the quit for ever.
TEST(QuitDuringAnImport, AQuitEndsAnImportPausedInTheBackground)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* homeVariable;
        QString (*body)(const QString&);
    };
    for (const Case& c : {Case{"MUBIX_QUIT_START_IMPORT_HOME", quitWhileTheStartImportWaits},
                          Case{"MUBIX_QUIT_PLAYVIEW_IMPORT_HOME", quitWhileTheNowPlayingImportWaits}}) {
        SCOPED_TRACE(c.homeVariable);
        const ChildHome home(c.homeVariable);
        EXPECT_EXIT(runInChild(c.body, home.path()), ::testing::ExitedWithCode(0), "");
    }
}
