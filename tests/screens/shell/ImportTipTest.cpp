#include "AppRun.h"

#include "commonview/HDtipsViewController.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "screens/collect/HDaddMusicData.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The text of the add worker's tip while it is on a view; empty otherwise.
QString addWorkerTip()
{
    HDtipsViewController* tips = HDaddMusicData::getHDaddMusicDataInstance()->tips();
    return tips && tips->view() && tips->view()->superview() ? tips->_tipLayer()->tipContent() : QString();
}

// The start's own import ends; once its tips went, the library watcher's check after an import
// (run on the import's writer thread) finds the counts equal and shows "同步完成".
QString watcherCheckShowsTheTip(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    CHECK(processEventsUntil([] { return addWorkerTip() == QStringLiteral("同步完成"); }),
          "the start's import told no end");
    CHECK(processEventsUntil([&] {
              run.clock->advance(HDaddMusicData::kTipMs);
              return addWorkerTip().isEmpty();
          }),
          "the start's import tip stayed");
    std::thread([] { HDitoolsMonitorData::getHDitoolsMonitorDataInstance()->syinFinish(); }).join();
    CHECK(processEventsUntil([] { return addWorkerTip() == QStringLiteral("同步完成"); }),
          "no tip after the watcher's check");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(ImportTip, TheLibraryWatchersCheckAfterAnImportShowsItsTip)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_IMPORT_TIP_TEST_HOME");
    EXPECT_EXIT(runInChild(watcherCheckShowsTheTip, home.path()), ::testing::ExitedWithCode(0), "");
}
