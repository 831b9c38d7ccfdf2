#include "AppRun.h"

#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/SettleWork.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace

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
