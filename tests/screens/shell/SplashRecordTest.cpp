#include "AppRun.h"

#include "catalogue/TestPicture.h"
#include "library/SplashManager.h"
#include "settings/MXConfigure.h"
#include "settings/SplashProtocol.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The splash service's offer, read on the configuration's thread of the running application,
// ends in the application's splash table, which the next check reads.
QString anOfferedSplashIsRecorded(const QString& home)
{
    FakeService splash;
    splash.route("GET", "/img/splash.png", FakeService::Reply::text(pngBytes(8)));
    AppRun run(home);
    run.app.waitForStartupThread();
    const QByteArray offer =
        QStringLiteral(R"({"status":1,"splashid":41,"startday":20260301,"endday":20260307,"imgurl":"%1"})")
            .arg(splash.url("/img/splash.png"))
            .toUtf8();
    // Inside the service region, as the splash service asks.
    MXConfigure::ShareConfigure()->setChinaUserFlag(MXConfigure::Inside);
    std::thread([&] { SplashProtocol::tokenDataAndDownloadImage(offer); }).join();
    const SplashInfo stored = SplashManager::splashInfo();
    CHECK(stored.splashid == 41, "the offered splash was not recorded");
    CHECK(stored.startday == 20260301 && stored.endday == 20260307, "the splash's days were not recorded");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(SplashRecord, AnOfferedSplashIsRecordedInTheApplicationsTable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_SPLASH_RECORD_TEST_HOME");
    EXPECT_EXIT(runInChild(anOfferedSplashIsRecorded, home.path()), ::testing::ExitedWithCode(0), "");
}
