/*
 * Starts the application in a child process with a hand-set network state and a fake play engine,
 * then posts one notification and checks that both the engine and the download queue reacted. The
 * parent test judges the run by the child's exit code alone.
 */
#include "AppRun.h"

#include "download/DownloadMgr.h"
#include "platform/ManualReachability.h"
#include "platform/NotificationCenter.h"
#include "playback/FakePlayEngine.h"
#include "settings/NetworkMgr.h"

#include <gtest/gtest.h>

namespace {

// On mobile data, with a song playing online and two songs waiting to download, the network is
// forbidden off Wi-Fi: the song stops and every download is paused.
QString leavingTheNetworkStopsItsWork(const QString& home)
{
    // Installed before AppRun, so the application already finds mobile data when it starts.
    auto reach = std::make_shared<platform::ManualReachability>();
    reach->setMobile();
    platform::Reachability::setInstance(reach);
    AppRun run(home);
    run.app.waitForStartupThread();
    CHECK(processEventsUntil([] { return !NetworkMgr::networkMgrInstance()->isWideNet(); }), "not on mobile data");
    FakePlayEngine engine;
    engine.playOnline = true;
    PlayEngine::setInstance(&engine);
    const auto downloads = DownloadMgr::downloadMgr();
    QList<SongInfoPtr> songs;
    for (const char* name : {"one", "two"}) {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QString::fromLatin1(name));
        // Each song gets its own hash, for example "one" eight times over, 24 characters.
        song->setStrFileHash(QString::fromLatin1(name).repeated(8));
        song->setSongURL(QStringLiteral("http://127.0.0.1:1/%1.mp3").arg(QString::fromLatin1(name)));
        songs.append(song);
    }
    downloads->setIsWaitingCache(true);
    downloads->addBatchDownTask(songs);
    CHECK(downloads->allTaskCount() == 2, "the songs were not queued");

    // No events are processed between this post and the checks, so the reaction has to happen
    // inside the call.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("offline_mode_changed"),
                                                        {{QStringLiteral("object"), true}});
    CHECK(engine.calls().contains(QStringLiteral("stop")), "the online song plays on");
    for (const DownTaskPtr& task : downloads->allDownTask())
        CHECK(task->downStatus == DownTask::Paused, "a download was not paused");
    // The engine is a local destroyed before run, so the global pointer must be cleared first.
    PlayEngine::setInstance(nullptr);
    run.app.shutdown();
    return {};
}

} // namespace

TEST(OfflineSwitch, LeavingTheNetworkOffWifiStopsTheOnlineSongAndPausesDownloads)
{
    // The child re-executes the test binary instead of carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_OFFLINE_SWITCH_TEST_HOME");
    EXPECT_EXIT(runInChild(leavingTheNetworkStopsItsWork, home.path()), ::testing::ExitedWithCode(0), "");
}
