#include "EngineFixture.h"

#include "commonview/SkinManager.h"
#include "foundation/fileengine.h"
#include "platform/VolumeSink.h"
#include "playback/DownloadProgress.h"
#include "playback/PlayMgr.h"
#include "playback/PlayState.h"
#include "playback/PlaybackServices.h"
#include "settings/ConfigProtocol.h"
#include "support/SettleWork.h"

#include <QDir>
#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>

// The application's objects brought up as main() does, a local song and the remembered online
// song played, and the objects shut down.
class AppRun : public EngineFixture {
public:
    void TestBody() override {}

    // Empty when every step went as it should; else what went wrong.
    QString playThenShutDown()
    {
        SetUp();
        const QString failure = run();
        // The process ends next, as the application's does: no holder is reset for a next test.
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        // The settings the end stored (the account file is written a moment after its step) go in
        // place first, as at the application's end, not into the folder as it is removed.
        ConfigProtocol::finishWrites(std::chrono::seconds(5));
        QDir(home.path()).removeRecursively();
        return failure;
    }

private:
    QString run()
    {
        fileengine::InitPath();
        SkinManager::installCurrentSkinNameSource();
        CdnProtocol::fetchAtStartup();
        // The last run left a queue of a local song, current, and an online one.
        service.serveFile("/songs/o.mp3", ToneFiles::mp3(30));
        routeTracker(service.url("/songs/o.mp3"), 30);
        const QString path = fileengine::GetDocumentPath() + "/mxmusic/a.mp3";
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ToneFiles::mp3(1)) <= 0)
            return "no local song";
        file.close();
        auto local = std::make_shared<SongInfo>();
        local->setFileName("a");
        local->setSongURL(path);
        local->setStoreType(2);
        const QVariantMap held = local->ToDiction();
        ConfigProtocol::setUserPlayListAndSong(
            QVariantList{QVariantList{held, onlineSong("o", 30)->ToDiction()}, held, "0"});

        // The volume of the last run comes back with the services, and the one left is stored.
        ConfigProtocol::writeConfig(0.6, PlaybackServices::kVolumeKey);
        PlaybackServices services;
        // The services' end waits for every holder of the engine: the test lets go of it first on
        // every way out, so that a failed step is reported instead of waiting for ever.
        const auto letGoOfTheEngine = qScopeGuard([this] { engine.reset(); });
        services.start();
        if (platform::VolumeSink::volume() != 0.6)
            return "the stored volume did not come back";
        if (!waitForState(PlayStateRestored))
            return "the remembered song was not opened: " + QString::fromStdString(describe());
        // The first play after start-up plays the remembered song; the next one is online.
        PlayMgr::shareInstance()->PlayOrPause();
        if (!waitForState(PlayStateSongOver))
            return "the local song did not play to its end: " + QString::fromStdString(describe());
        PlayMgr::shareInstance()->playNextMusic(true);
        // The download timer starts when the song's start is announced on the main thread, which
        // may come after the engine already plays it.
        if (!processEventsUntil([this] {
                return engine->IsPlayOnline() && engine->isPlaying() && DownloadProgress::instance()->isRunning();
            }))
            return "the online song did not play: " + QString::fromStdString(describe());
        engine.reset(); // the engine ends at shutdown once nobody holds it
        platform::VolumeSink::setVolume(0.35);
        services.shutdown();
        if (ConfigProtocol::LoadConfigValues().value(PlaybackServices::kVolumeKey).toDouble() != 0.35)
            return "the volume was not stored for the next run";
        if (ConfigProtocol::getUserPlayListAndSong().toList().size() != 3)
            return "the queue was not stored for the next run";
        return {};
    }
};

// In a process of its own, where nothing of the application exists before, as at the start of
// main(), and whose exit (when the static objects go) is part of what is tested.
TEST(PlaybackServices, TheApplicationEndsCleanlyAfterPlaying)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // As in the application, where the controls come up before any HTTP request asks the
            // clock: the static holder of the download timer is made first and so goes last.
            DownloadProgress::instance();
            QString failure;
            {
                AppRun run;
                failure = run.playThenShutDown();
            }
            // In the application QApplication goes at the end of main(), and its going waits for
            // the global pool's work (the monitor made by the last play's report, for one) before
            // the static objects go; the test's QApplication outlives this exit, so the work
            // ends here.
            if (failure.isEmpty() && !settleWork())
                failure = "work on the global pool did not end after the shutdown";
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            std::exit(failure.isEmpty() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
