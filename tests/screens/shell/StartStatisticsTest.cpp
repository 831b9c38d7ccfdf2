#include "AppRun.h"

#include "settings/ConfigProtocol.h"
#include "statistic/StatisticAppState.h"

#include <gtest/gtest.h>

namespace {

// A run of this version that did not end cleanly came before: the start tells the statistics
// how long it took and, in its second phase, that the previous run failed.
QString startTellsTheStatistics(const QString& home)
{
    platform::AppHome::setOverride(home);
    platform::AppHome::ensureBaseFolders();
    ConfigProtocol::resetCache();
    ConfigProtocol::setAppVersion(QStringLiteral("1020"));
    ConfigProtocol::setUsingSucess(false);
    // Nothing the start could measure: what the statistics hold is what they were told.
    StatisticAppState::setStartUsedTime(-1);
    AppRun run(home);
    CHECK(StatisticAppState::startUsedTime() == run.app.startUsedTime(), "the start's duration was not told");
    run.app.waitForStartupThread();
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    CHECK(processEventsUntil([&] { return run.app.secondPhaseDone(); }), "no second phase");
    CHECK(run.app.bUsingFail(), "the unclean end was not seen");
    CHECK(StatisticAppState::usingFail(), "the statistics were not told of the unclean end");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(StartStatistics, TheStartTellsTheStatisticsItsDurationAndThePreviousRunsFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_START_STATISTICS_TEST_HOME");
    EXPECT_EXIT(runInChild(startTellsTheStatistics, home.path()), ::testing::ExitedWithCode(0), "");
}
