/*
 * Runs the application from start to shutdown in child processes and checks the state it shows and
 * stores. Each body returns an empty string on success or the text of its first failed check,
 * which runInChild turns into exit code 0 or 2 for EXPECT_EXIT in the parent. firstRun and
 * secondRun share one home directory, so the second finds the tab and queue the first stored and
 * must come after it. The test moves the clock by hand, while work on threads and in the event
 * loop is awaited with waitForStartupThread and processEventsUntil.
 */
#include "AppRun.h"
#include "playback/ToneFiles.h"

#include "foundation/MXCommonTools.h"
#include "foundation/StatisticInfo.h"
#include "library/DataPersistenceFactory.h"
#include "library/DeviceMusicLibrary.h"
#include "library/ManageAllMusic.h"
#include "library/SongInfo.h"
#include "library/SqliteDataPersistence.h"
#include "platform/AppHome.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/PlayEngine.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "playback/musicplayengine.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/TabPages.h"
#include "screens/shell/TestPageOneViewController.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/NetworkMgr.h"
#include "settings/ServiceRoutes.h"
#include "statistic/UserActionMgr.h"
#include "support/ProcessEvents.h"
#include "ui/Button.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// First run: start-up in order, the tabs, a page pushed and dragged away, a queue left behind.
QString firstRun(const QString& home)
{
    // One song in the device's music folder, which the start-up thread imports.
    const QString musicFolder = home + QStringLiteral("/Music");
    QDir().mkpath(musicFolder);
    QFile song(musicFolder + QStringLiteral("/device.mp3"));
    CHECK(song.open(QIODevice::WriteOnly) && song.write(ToneFiles::mp3(1)) > 0, "no device song");
    // Closing flushes the buffered bytes; the QFile lives to the end of the function, so without
    // this the import could read an unfinished file.
    song.close();
    // The folder and the reachability below must be set before AppRun is built, because its
    // constructor already starts the application and with it the import.
    DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(musicFolder);
    const auto reach = std::make_shared<platform::ManualReachability>();
    reach->setWifi();
    platform::Reachability::setInstance(reach);
    AppRun run(home);
    run.app.waitForStartupThread();
    CHECK(processEventsUntil([] { return ManageAllMusic::iPodcount() == 1; }), "music folder not imported at start");
    // This is a copy taken before the clock moves: the check for "secondPhase" below relies on
    // that, and the one for "updatePromptAsked" asks the delegate again.
    const QStringList steps = run.app.startupSteps();
    const QStringList mainOrder = {QStringLiteral("notifications"), QStringLiteral("channel"),
                                   QStringLiteral("folders"),       QStringLiteral("configuration"),
                                   QStringLiteral("songLists"),     QStringLiteral("network"),
                                   QStringLiteral("window"),        QStringLiteral("playback"),
                                   QStringLiteral("updatePrompt"),  QStringLiteral("greeting"),
                                   QStringLiteral("libraryWatcher"), QStringLiteral("launched")};
    // A missing step fails too, as indexOf then gives -1: for the first name -1 > -1 is false.
    // Steps of the start-up thread may lie between these, since only the relative order counts.
    qsizetype last = -1;
    for (const QString& name : mainOrder) {
        const qsizetype at = steps.indexOf(name);
        CHECK(at > last, "main-thread start-up steps out of order");
        last = at;
    }
    // These steps run beside the main thread's, so they are compared only with what they depend
    // on; the order of "musicFolder" and "sharedSongs" between themselves is left open.
    const qsizetype db = steps.indexOf(QStringLiteral("database"));
    CHECK(db > steps.indexOf(QStringLiteral("folders")), "database before the folders");
    CHECK(steps.indexOf(QStringLiteral("musicFolder")) > db, "music folder before the database");
    CHECK(steps.indexOf(QStringLiteral("sharedSongs")) > db, "shared songs before the database");
    CHECK(QFile::exists(home + QStringLiteral("/Documents/mubix2.sqlite")), "no database file");
    CHECK(DataPersistenceFactory::dataPersistence()->isOpen(), "database not open");
    CHECK(StatisticInfo::channelFlag() == QStringLiteral("1002"), "no channel code");
    CHECK(platform::Singleton<NetworkMgr>::current(), "no network state at start");
    CHECK(!steps.contains(QStringLiteral("secondPhase")), "second phase before its time");
    // Stored before the clock reaches the second phase, which reads the settings and hands the
    // mode to the engine.
    ConfigProtocol::setPlayMode(2);
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    // Its settings are read on a thread; the main thread finishes it.
    CHECK(processEventsUntil([&] { return run.app.secondPhaseDone(); }) && !run.app.bUsingFail(), "second phase");
    CHECK(musicplayengine::CreateSingleton()->playMode() == 2, "engine not in the stored play mode");
    run.clock->advance(AppDelegate::kUpdatePromptDelayMs);
    CHECK(run.app.startupSteps().contains(QStringLiteral("updatePromptAsked")), "update prompt not asked");

    // The tabs: each tap shows that tab's stack and is remembered.
    MubixHDRootViewController* root = run.root();
    CHECK(root->currentStack() && root->currentStack()->rootController()->title() == TabPages::title(0), "first tab");
    // Tab 3 comes last on purpose: it is the index read back after shutdown and the tab secondRun
    // expects. Tab 0 is left out because it is the one shown at the start.
    for (int i : {1, 2, 4, 5, 3}) {
        run.tap(run.tabCentre(i));
        CHECK(root->currentStack()->rootController()->title() == TabPages::title(i), "tab not switched");
        CHECK(ConfigProtocol::getStackIndex() == i, "tab not remembered");
        CHECK(root->tabButton(i)->isSelected() && !root->tabButton(i)->isUserInteractionEnabled(), "tab button");
    }
    // A page pushed slides in to x 120; a drag of 300 points to the right pops it.
    root->pushViewController(std::make_shared<TestPageOneViewController>(QStringLiteral("TestPageOne")));
    run.settle();
    MubixHDViewController* top = root->currentStack()->topViewController();
    CHECK(top && top->view()->frame().x() == MubixHDNavigationController::kSubPageX, "page not pushed");
    // The point is taken in the page's own coordinates and converted, since drag expects scene
    // coordinates.
    const QPointF onPage = top->view()->convertPoint(QPointF(400, 500), nullptr);
    // The drag takes ten moves of 30 points, 100 ms apart on the manual clock, so the finger
    // travels 300 points in one second.
    run.drag(onPage, onPage + QPointF(300, 0));
    run.settle();
    CHECK(!root->currentStack()->topViewController(), "drag did not pop the page");

    // The network turning to mobile data reaches the delegate through the poller's notification.
    std::atomic<int> netTypeChanges = 0;
    const auto center = platform::NotificationCenter::defaultCenter();
    // The counter's address doubles as the observer's key. The lambda holds a reference to this
    // local, so the observer has to be removed before the function returns.
    center->addObserver(QStringLiteral("net_type_changed"), &netTypeChanges,
                        [&](const QString&, const QVariantMap&) { ++netTypeChanges; });
    CHECK(run.app.chinaUserFlag() == 0, "region flag set before a change of the network");
    // Changing the reachability announces nothing by itself here; the clock must pass one poll
    // interval for the change to be noticed.
    reach->setMobile();
    run.clock->advance(NetworkMgr::kPollIntervalMs);
    CHECK(processEventsUntil([&] { return netTypeChanges == 1; }), "a change of the network not announced");
    CHECK(run.app.chinaUserFlag() == MXConfigure::Undetermined, "region flag not undetermined");
    center->removeObserver(&netTypeChanges);

    // The queue the user leaves behind.
    const QList<SongInfoPtr> songs = localSongs(home);
    // The song at index 1 is passed as the current one, which is the play index secondRun waits
    // for.
    MXCommonTools::addRemmenberPlayList(1, songs.at(1), songs);
    CHECK(processEventsUntil([] { return PlayEngine::instance() && PlayEngine::instance()->curPlaySongInfo(); }),
          "queue not opened");
    run.app.shutdown();
    // The 3 is the size of the outer stored list, not the number of songs: AppStateTest finds the
    // songs in its entry 0. secondRun counts the songs themselves.
    CHECK(ConfigProtocol::getUserPlayListAndSong().toList().size() == 3, "queue not stored");
    // Dropping the cache makes the next read come from what was stored instead of from memory.
    ConfigProtocol::resetCache();
    CHECK(ConfigProtocol::getStackIndex() == 3, "tab not stored");
    return {};
}

// Second run: the remembered tab and queue come back.
QString secondRun(const QString& home)
{
    AppRun run(home);
    MubixHDRootViewController* root = run.root();
    // Written out because CHECK takes only a literal, and this message carries the title found and
    // the index stored.
    if (root->currentStack()->rootController()->title() != TabPages::title(3))
        return QStringLiteral("tab not restored: %1, stored %2")
            .arg(root->currentStack()->rootController()->title())
            .arg(ConfigProtocol::getStackIndex());
    CHECK(root->tabButton(3)->isSelected(), "restored tab's button not selected");
    CHECK(processEventsUntil([] {
              const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
              return queue && queue->songCount() == 3 && queue->curPlayIndex() == 1;
          }),
          "queue not restored");
    run.app.shutdown();
    return {};
}

// The start's own import of the music folder records its user action like every import, also
// when it has run before the window painted. The configuration kept from an earlier run has every
// client record its actions.
QString startImportRecorded(const QString& home)
{
    // AppRun is not used here, since its constructor turns the event loop until the application
    // has launched. Its set-up is repeated by hand, with the home first because documentsPath
    // depends on it.
    platform::AppHome::setOverride(home);
    CHECK(QDir().mkpath(platform::AppHome::documentsPath())
              && ServiceRoutes::writeFile(ConfigProtocol::GetCDNConfigPath(),
                                          ServiceRoutes::document(1, "<useractionsample2>100</useractionsample2>")),
          "no kept configuration");
    ShellService service;
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    AppDelegate app;
    app.start();
    // The main loop has not turned: the window has not painted, and the import has ended.
    app.waitForStartupThread();
    const QStringList lines = UserActionMgr::shareInstance()->allRecords();
    // Exactly one record is wanted: 0 means the import's action was lost, 2 that it was recorded
    // twice.
    const auto imports = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("&a=1001&b=iPod同步&r=同步"));
    });
    CHECK(imports == 1, "the start's import left no user action");
    // The records are already copied, so the loop may turn now; it lets the first phase finish
    // before the shutdown.
    processEventsUntil([&] { return app.launched(); });
    app.shutdown();
    return {};
}

} // namespace

TEST(AppStart, TheStartsImportRecordsItsUserAction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent's object owns the temporary directory and removes it when the test ends, so it
    // must outlive the child runs. A child finds the path in the variable and owns nothing.
    const ChildHome home("MUBIX_START_IMPORT_TEST_HOME");
    EXPECT_EXIT(runInChild(startImportRecorded, home.path()), ::testing::ExitedWithCode(0), "");
}

// Each run in a process of its own, where nothing of the application exists before, as at the
// start of main().
TEST(AppStart, StartsInOrderRemembersTabAndQueueAcrossARestart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_SHELL_TEST_HOME");
    EXPECT_EXIT(runInChild(firstRun, home.path()), ::testing::ExitedWithCode(0), "");
    // This runs even if the first expectation failed, so a failure here may only follow from that
    // one.
    EXPECT_EXIT(runInChild(secondRun, home.path()), ::testing::ExitedWithCode(0), "");
}
