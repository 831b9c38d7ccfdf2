#include "AppRun.h"

#include "../ShownTips.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Waits for the start's own import to end and its tips to go.
QString startImportEnded(AppRun& run)
{
    run.app.waitForStartupThread();
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    CHECK(processEventsUntil([] { return addWorkerTip() == QStringLiteral("同步完成"); }),
          "the start's import told no end");
    CHECK(processEventsUntil([&] {
              run.clock->advance(HDaddMusicData::kTipMs);
              return addWorkerTip().isEmpty();
          }),
          "the start's import tip stayed");
    return {};
}

// The start's own import ends and its tips go. The library watcher's check after an import (run
// on the import's writer thread) finds the counts equal: it turns the sheet of an import started
// with its tip into "同步完成", and tells nothing more of an end the shell told already and which
// has gone, as when its count outlasted that tip.
QString watcherCheckShowsTheTip(const QString& home)
{
    AppRun run(home);
    if (const QString failure = startImportEnded(run); !failure.isEmpty())
        return failure;
    const auto watcherChecks = [] {
        std::thread([] { HDitoolsMonitorData::getHDitoolsMonitorDataInstance()->syinFinish(); }).join();
        settleWork();
        processEventsUntil([] { return false; }, 50);
    };
    watcherChecks();
    CHECK(addWorkerTip().isEmpty(), "the told end was told again");
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
    watcherChecks();
    CHECK(addWorkerTip() == QStringLiteral("同步完成"), "no tip after the watcher's check");
    run.app.shutdown();
    return {};
}

// The local music list's sync button puts up the add worker's import sheet over the window, and
// the import's end shows "同步完成" once: the shell, the library watcher and the list each tell
// the end, and each turns that one overlay into the result in place.
QString localListImportShowsOneOverlay(const QString& home)
{
    AppRun run(home);
    if (const QString failure = startImportEnded(run); !failure.isEmpty())
        return failure;
    auto page = std::make_shared<HDLocalMusicListViewController>();
    run.root()->pushViewController(page, false);
    run.settle();
    // The list's loading tip stays until its rows, read on a worker, are in.
    CHECK(processEventsUntil([&] { return !page->loadingTip(); }), "the list's rows never came");
    ui::View* window = run.app.window()->rootView();
    // The hub beneath keeps its loading tip until its counts, read on a worker, are in.
    CHECK(processEventsUntil([&] { return shownTipTexts(window).isEmpty(); }), "the hub's counts never came");
    page->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDLocalMusicListViewController::Synchronize);
    CHECK(shownTipTexts(window) == QStringList{QStringLiteral("iPod同步中，请稍候...")}, "no import sheet alone");
    CHECK(addWorkerTip() == QStringLiteral("iPod同步中，请稍候..."), "the sheet is not the add worker's");
    run.app.window()->savePng(renderPath(QStringLiteral("screens"), QStringLiteral("import_sheet.png")));
    CHECK(processEventsUntil([] { return addWorkerTip() == QStringLiteral("同步完成"); }), "the import told no end");
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    CHECK(settleWork(), "the list's check after the import did not end");
    processEventsUntil([] { return false; }, 50);
    CHECK(shownTipTexts(window) == QStringList{QStringLiteral("同步完成")}, "the end is not told once");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(ImportTip, TheLocalListsImportShowsOneOverlayFromSheetToEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_LOCAL_IMPORT_TIP_TEST_HOME");
    EXPECT_EXIT(runInChild(localListImportShowsOneOverlay, home.path()), ::testing::ExitedWithCode(0), "");
}

TEST(ImportTip, TheLibraryWatchersCheckAfterAnImportShowsItsTip)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_IMPORT_TIP_TEST_HOME");
    EXPECT_EXIT(runInChild(watcherCheckShowsTheTip, home.path()), ::testing::ExitedWithCode(0), "");
}
