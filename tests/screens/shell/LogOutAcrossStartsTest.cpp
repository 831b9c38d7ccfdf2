#include "AppRun.h"

#include "AccountRoutes.h"
#include "account/LoginFlags.h"
#include "account/AccountSecrets.h"
#include "settings/ConfigProtocol.h"
#include "account/UserLoginListData.h"
#include "platform/FileSecretStore.h"
#include "settings/ServiceEnvironment.h"
#include "screens/account/AccountEntry.h"
#include "screens/account/HDuserMessageViewController.h"
#include "commonview/HDdelectAlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Scene.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const char* const kServiceVariable = "MUBIX_LOGOUT_TEST_SERVICE";

// Both runs keep their secrets in the same private file of the home, whatever the desktop runs.
void useHomeSecrets(const QString& home)
{
    platform::SecretStore::setInstance(
        std::make_shared<platform::FileSecretStore>(home + QStringLiteral("/Library/secrets.plist")));
}

QPointF centre(const ui::View* view) { return view->convertRect(view->bounds(), nullptr).center(); }

// Runs the clock on by stepMs at each turn of the loop until the network poller has looked, so
// that the logins' connectivity gate lets them through.
bool waitForNetwork(AppRun& run, qint64 stepMs)
{
    return processEventsUntil(
        [&] {
            run.clock->advance(stepMs);
            return ServiceEnvironment::instance()->isNetConnected();
        },
        15000);
}

// The user logs in, then 用户 → 注销 → 确定, and quits.
QString logInThenOut(const QString& home)
{
    useHomeSecrets(home);
    AppRun run(home, qEnvironmentVariable(kServiceVariable));
    CHECK(waitForNetwork(run, 100), "no network");
    UserLoginListData::getInstanceLogindata()->doLoginName(QStringLiteral("demo"), QStringLiteral("demo123"),
                                                           QString(), true, true);
    CHECK(processEventsUntil([&] { return isLoginSucceed && run.root()->userNameLabel()->text() == "demo"; }),
          "not logged in");
    // The cloud lists' synchronisation after the login shows its tips over the window; they go.
    ui::Button* user = run.root()->headImageButton();
    CHECK(processEventsUntil([&] {
              run.clock->advance(100);
              return run.app.window()->viewScene()->hitTest(centre(user)) == user;
          }),
          "the user button stays covered");
    run.tap(centre(user));
    HDuserMessageViewController* panel = AccountEntry::hduserMessageViewController();
    CHECK(panel, "no user panel");
    run.tap(centre(panel->cancelLoginBtn()));
    run.settle();
    HDdelectAlertView* alert = panel->hDdelectAlertView();
    CHECK(alert, "no confirmation");
    run.tap(centre(alert->OkButton()));
    run.settle();
    CHECK(!isLoginSucceed && run.root()->userNameLabel()->text() == QStringLiteral("未登录"), "still logged in");
    run.app.shutdown();
    return {};
}

// The next start: once the network is there, a login at start-up would be on its way (the clock
// runs at about the pace of the loop, so it would not time out first); nobody is logged in.
QString startAgain(const QString& home)
{
    useHomeSecrets(home);
    AppRun run(home, qEnvironmentVariable(kServiceVariable));
    CHECK(waitForNetwork(run, 10), "no network");
    processEventsUntil(
        [&] {
            run.clock->advance(10);
            return isLoginSucceed.load();
        },
        3000);
    CHECK(!isLoginSucceed && run.root()->userNameLabel()->text() == QStringLiteral("未登录"), "logged in again");
    run.app.shutdown();
    return {};
}

} // namespace

// A log-out lasts: the next start of the application logs nobody in, and sends the user service
// no login request (the runs share the test's service, which counts them).
TEST(LogOutAcrossStarts, TheNextStartLogsNobodyIn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_LOGOUT_TEST_HOME");
    std::atomic<int> logins{0};
    ShellService service([&logins](const httplib::Request& request, httplib::Response&) {
        if (request.path == AccountRoutes::kUserPath)
            ++logins;
    });
    if (qEnvironmentVariableIsEmpty(kServiceVariable))
        qputenv(kServiceVariable, service.baseUrl().toLatin1());
    EXPECT_EXIT(runInChild(logInThenOut, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_GT(logins, 0) << "the first run logged in through the test's service";
    logins = 0;
    EXPECT_EXIT(runInChild(startAgain, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(logins, 0) << "a login request reached the service";
    qunsetenv(kServiceVariable);
}
