#include "AppRun.h"

#include "platform/ManualReachability.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/StatisticAppState.h"
#include "statistic/StatisticMgr.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The window losing activation, as the desktop reports it (never hidden or suspended), takes the
// application to the background: the delegate's steps and the statistics' alike.
QString windowLosesActivation(const QString& home)
{
    const auto reach = std::make_shared<platform::ManualReachability>();
    reach->setWifi();
    platform::Reachability::setInstance(reach);
    std::atomic<int> playReports = 0;
    AppRun run(home, QString(), [&](const httplib::Request& request, httplib::Response&) {
        if (request.path == "/statistic/key/playtoday")
            ++playReports;
    });
    CHECK(processEventsUntil([&] {
              run.clock->advance(1000); // the network's polls
              return ServiceEnvironment::instance()->isNetConnected()
                  && !CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("playtoday")).isEmpty();
          }),
          "network or configuration not up");
    // The interface list no run asks for, as a service would answer it: the reports go out.
    StatisticMgr::statisticMgr()->tokenStatiInterface("<counter><a>1</a></counter>");
    const auto play = PlayStatisticMgr::shareInstance();
    play->setPlaySongCount(2);

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    CHECK(run.app.bToBackground(), "the delegate stayed in the foreground");
    CHECK(StatisticAppState::inBackground(), "the statistics think the application is in front");
    CHECK(processEventsUntil([&] { return playReports == 1; }), "the play counts were not reported");
    CHECK(play->playSongCount() == 0, "the reported counts were not zeroed");

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    CHECK(!run.app.bToBackground() && !StatisticAppState::inBackground(), "not back in the foreground");
    run.app.shutdown();
    CHECK(playReports == 1, "the play counts went out twice");
    return {};
}

} // namespace

TEST(Background, TheWindowLosingActivationSendsThePlayCountsAndTellsTheStatistics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_BACKGROUND_TEST_HOME");
    EXPECT_EXIT(runInChild(windowLosesActivation, home.path()), ::testing::ExitedWithCode(0), "");
}
