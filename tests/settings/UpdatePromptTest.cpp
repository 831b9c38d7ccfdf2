/*
 * Checks the two update alerts and the page they open. The optional one compares the version in
 * the cached configuration with the application's 1100 and counts how often it was shown; the
 * forced one asks the service for a version and then for its document, and comes back each time it
 * is closed. Both work through shared instances and saved counters, so the tests reset these
 * between cases. The forced check runs in the background, so its tests wait for a request, a flag
 * or an alert before they look at results.
 */
#include "PromptFixture.h"
#include "support/SettleWork.h"

#include "settings/httpthread.h"

namespace {

using ServiceRoutes::configRequests;

// The configuration advertising version server, with the prompt's texts.
QByteArray advertised(int server, const QByteArray& more = {})
{
    return "<isoftversion>" + QByteArray::number(server) + "</isoftversion>" + more;
}

const QByteArray kTexts = "<iversionshortened>1.2</iversionshortened><iupdatecontent>新功能</iupdatecontent>"
                          "<ijailbreakurl>http://pages.test/get?app=1</ijailbreakurl>";

class OptionalPrompt : public PromptTest {
protected:
    // Runs the check; the titles of the alert it shows, empty when none.
    QStringList pop()
    {
        VersionUpdatePopWin::versionUpdatePopWin()->popVersionUpdateWin();
        // The alerts are read straight after the call without running events, so the optional
        // prompt has to appear within the call itself.
        const QList<ui::AlertView*> shown = alerts();
        return shown.isEmpty() ? QStringList() : QStringList{shown.first()->title(), shown.first()->message()};
    }
    // Closes the alert with "remind me later".
    void later()
    {
        // A failed ASSERT leaves only this helper: the tap on a missing alert is skipped, but the
        // calling test goes on.
        ASSERT_EQ(alerts().size(), 1);
        tapButton(alerts().first(), 1);
    }
};

TEST_F(OptionalPrompt, ShowsTwicePerAdvertisedVersionAndAgainForANewOne)
{
    cacheConfig(advertised(1200, kTexts));
    const QStringList expected{QStringLiteral("Mubix音乐（V-1.2)"), QStringLiteral("新功能")};
    EXPECT_EQ(pop(), expected);
    ui::AlertView* alert = alerts().first();
    EXPECT_EQ(buttonTitles(alert), (QStringList{"立刻升级", "稍候再提示我"}));
    // Button 0, the upgrade, is also the cancel button, so "remind me later" is index 1, which
    // later() taps.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(ConfigProtocol::getVersionUpdateReminCount(), 1);
    EXPECT_EQ(ConfigProtocol::getCurrentVersion(), 1100);
    EXPECT_EQ(ConfigProtocol::getServerVersion(), 1200);
    later();
    EXPECT_TRUE(alerts().isEmpty());
    // The report is true when the user puts the update off and false when the upgrade is chosen,
    // as the next test shows.
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_TRUE(opener->opened().isEmpty());

    EXPECT_EQ(pop(), expected);
    EXPECT_EQ(ConfigProtocol::getVersionUpdateReminCount(), 2);
    later();
    // Two showings are the limit for one version. The third call shows nothing and leaves the
    // count at 2 instead of raising it further.
    EXPECT_TRUE(pop().isEmpty()) << "a third start";
    EXPECT_EQ(ConfigProtocol::getVersionUpdateReminCount(), 2);

    // 1300 differs from the saved server version 1200, so the count goes from 2 to 1, not to 3.
    cacheConfig(advertised(1300, kTexts));
    EXPECT_EQ(pop(), expected) << "a newer advertised version starts the count again";
    EXPECT_EQ(ConfigProtocol::getVersionUpdateReminCount(), 1);
    EXPECT_EQ(ConfigProtocol::getServerVersion(), 1300);
}

TEST_F(OptionalPrompt, UpgradeNowOpensTheDownloadPageAndReportsNoRefusal)
{
    cacheConfig(advertised(1200, kTexts));
    ASSERT_FALSE(pop().isEmpty());
    tapButton(alerts().first(), 0);
    // The configured address already has a query, so the application's version is joined with "&".
    EXPECT_EQ(opener->opened(), QStringList{"http://pages.test/get?app=1&ver=1100"});
    EXPECT_EQ(reports, QList<bool>{false});
}

TEST_F(OptionalPrompt, StaysSilentWhenNotDue)
{
    struct Case {
        const char* name;
        QByteArray config; // the cached document; null: none
        bool connected;
        bool forced;
        int countBefore;
        int countAfter;
    };
    const auto doc = [](int server) { return ServiceRoutes::document(3, advertised(server, kTexts)); };
    // Equal versions clear the count from 2 to 0, as the update is done; an older advertised
    // version leaves it at 2. The remaining cases start at 0 and must stay there, because an alert
    // that was not shown is not counted.
    const Case cases[] = {
        {"advertised equals the application", doc(1100), true, false, 2, 0},
        {"advertised is older", doc(1000), true, false, 2, 2},
        {"not connected", doc(1200), false, false, 0, 0},
        {"no configuration", QByteArray(), true, false, 0, 0},
        {"a configuration without status 1", "<c><status>0</status>" + advertised(1200) + "</c>", true, false, 0, 0},
        {"the forced alert was shown", doc(1200), true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnforceVersionUpdatePopWin::reset();
        for (ui::AlertView* alert : alerts()) {
            // The delegate is removed before the alert is dismissed; otherwise closing a forced
            // alert left by an earlier case would bring it back.
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndex(0, false);
        }
        // The old file is removed even when no new one follows, since "no configuration" needs the
        // file to be absent and not just empty.
        QFile::remove(home.file("Documents/config.xml"));
        CdnProtocol::reset();
        if (!c.config.isNull()) {
            ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"), c.config));
        }
        env->connected = c.connected;
        ConfigProtocol::setCurrentVersion(1100);
        // The saved server version equals that of doc(1200), so those cases do not count as a
        // newly advertised version.
        ConfigProtocol::setServerVersion(1200);
        ConfigProtocol::setVersionUpdateReminCount(c.countBefore);
        if (c.forced)
            EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin()->showForceUpdateVersion();
        // The forced case puts up an alert of its own, so the test compares with the number before
        // the call instead of expecting none.
        const int before = int(alerts().size());

        VersionUpdatePopWin::versionUpdatePopWin()->popVersionUpdateWin();
        EXPECT_EQ(alerts().size(), before);
        EXPECT_EQ(ConfigProtocol::getVersionUpdateReminCount(), c.countAfter);
    }
}

TEST_F(OptionalPrompt, MissingTextsStillShow)
{
    cacheConfig(advertised(1200));
    // The title keeps its frame around the missing version, and the message is empty; missing
    // texts do not hold the prompt back.
    EXPECT_EQ(pop(), (QStringList{QStringLiteral("Mubix音乐（V-)"), QString()}));
}

TEST(DownloadPage, ChosenByChannelWithBuiltInFallbacks)
{
    // This test has no fixture, so it sets up the home folder and the service host itself and
    // clears the shared state at its end.
    TempHome home;
    fileengine::InitPath();
    ServiceHost::setOverride(QStringLiteral("http://svc.test"));
    struct Case {
        const char* channel;
        QByteArray config;
        const char* page;
    };
    // Channel 1009 takes idownloadurl unchanged, and the other channels take ijailbreakurl with
    // the version appended. An empty element counts as missing: with
    // "<ijailbreakurl></ijailbreakurl>" channel 1002 gets the built-in page, just as the empty
    // channel does.
    const Case cases[] = {
        {"1009", "<idownloadurl>http://store.test/app</idownloadurl><ijailbreakurl>http://j.test/?a=1</ijailbreakurl>",
         "http://store.test/app"},
        {"1009", "", "http://svc.test/download/app/store.php?plat=3"},
        {"1002", "<idownloadurl>http://store.test/app</idownloadurl><ijailbreakurl>http://j.test/?a=1</ijailbreakurl>",
         "http://j.test/?a=1&ver=1100"},
        {"1002", "<ijailbreakurl></ijailbreakurl>", "http://svc.test/download/app/index.php?plat=1&ver=1100"},
        {"", "", "http://svc.test/download/app/index.php?plat=1&ver=1100"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"), ServiceRoutes::document(3, c.config)));
        CdnProtocol::reset();
        EXPECT_EQ(VersionUpdatePopWin::downloadPage(QString::fromLatin1(c.channel)), QString::fromLatin1(c.page))
            << c.channel << " " << c.config.constData();
    }
    CdnProtocol::reset();
    ServiceHost::setOverride(QString());
}

class ForcedPrompt : public PromptTest {
protected:
    std::shared_ptr<EnforceVersionUpdatePopWin> forced()
    {
        return EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin();
    }
    // Serves version 7 whose document carries extra; versionStatus is the version reply's status.
    void serve(const QByteArray& extra, int versionStatus = 1)
    {
        ServiceRoutes::configuration(service, 7, ServiceRoutes::document(7, extra), versionStatus);
    }
    // Lets the check run until the document was asked for and a little beyond.
    void settle(int documentRequests = 1)
    {
        // A counted request only shows that the service was asked. The reply may still be on its
        // way, which is why settleWork() follows.
        ASSERT_TRUE(processEventsUntil([&] { return configRequests(service, "601") >= documentRequests; }));
        EXPECT_TRUE(settleWork());
    }
};

TEST_F(ForcedPrompt, AForcedUpdateShowsAnAlertThatComesBackWhenClosed)
{
    serve("<iforce>1</iforce><iversionshortened>2.0</iversionshortened><iupdatecontent>必须升级</iupdatecontent>"
          "<ijailbreakurl>http://pages.test/get?app=1</ijailbreakurl>");
    // The cached document names another page than the served one, so the opened address tells
    // which of the two was used.
    cacheConfig("<ijailbreakurl>http://pages.test/cached?app=1</ijailbreakurl>");
    forced()->popEnforceVersionUpdateWin();
    ASSERT_TRUE(processEventsUntil([&] { return forced()->curAlertView() != nullptr; }));
    EXPECT_TRUE(EnforceVersionUpdatePopWin::isForceChecked());
    EXPECT_TRUE(EnforceVersionUpdatePopWin::isForceUpdateVersion());
    ui::AlertView* alert = forced()->curAlertView();
    EXPECT_EQ(alert->title(), QStringLiteral("Mubix音乐（V-2.0)"));
    EXPECT_EQ(alert->message(), QStringLiteral("必须升级"));
    EXPECT_EQ(buttonTitles(alert), QStringList{"立刻升级"});

    // The requests: the version question with the region rule, the document without installing it.
    const auto asked = service.requestsTo(ServiceRoutes::kConfigPath);
    // The version question comes first and the document second. The second request names the
    // announced version 7 as clientver and the application's 1100 as version.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].headers.value("user-agent").endsWith("-Statistics"));
    EXPECT_EQ(asked[0].query.value("plat"), "3");
    EXPECT_EQ(asked[0].query.value("oem"), "mubix");
    EXPECT_TRUE(asked[1].headers.value("user-agent").endsWith("-Config"));
    EXPECT_EQ(asked[1].query.value("clientver"), "7");
    EXPECT_EQ(asked[1].query.value("version"), "1100");
    EXPECT_EQ(service.requestCount("/check/isCn"), 1);
    // The forced check only reads the served document: its iforce must appear neither in the
    // shared configuration nor in the cached file.
    EXPECT_TRUE(CdnProtocol::cndprotocol()->getValueForKey("iforce").isNull());
    EXPECT_FALSE(ServiceRoutes::readFile(home.file("Documents/config.xml")).contains("iforce"));

    // Each tap opens the page and closes the alert, and another takes its place. curAlertView() is
    // therefore asked anew each time, and exactly one alert may be up, so they do not pile up.
    for (int round = 1; round <= 2; ++round) {
        tapButton(forced()->curAlertView(), 0);
        ASSERT_EQ(alerts().size(), 1);
        EXPECT_EQ(alerts().first(), forced()->curAlertView());
        EXPECT_EQ(forced()->curAlertView()->title(), QStringLiteral("Mubix音乐（V-2.0)"));
        EXPECT_EQ(opener->opened().size(), round);
    }
    EXPECT_EQ(opener->opened().first(), "http://pages.test/cached?app=1&ver=1100")
        << "the page comes from the installed configuration";

    forced()->popEnforceVersionUpdateWin();
    VersionUpdatePopWin::versionUpdatePopWin()->popVersionUpdateWin();
    EXPECT_TRUE(settleWork());
    EXPECT_EQ(configRequests(service, "600"), 1) << "checked once per run";
    EXPECT_EQ(alerts().size(), 1) << "the optional prompt keeps silent";
}

TEST_F(ForcedPrompt, AnUnforcedOrUnusableDocumentShowsNothing)
{
    struct Case {
        const char* name;
        QByteArray extra;
        bool checked; // no further check in this run
    };
    // Only a document that has iforce marks the forced check as done, even with the value 0.
    // Without it isForceChecked() stays false, yet isGetConfigVer() alone is enough to prevent a
    // second question.
    const Case cases[] = {
        {"iforce 0", "<iforce>0</iforce><iversionshortened>2.0</iversionshortened>", true},
        {"no iforce", "<iversionshortened>2.0</iversionshortened>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state of the run is cleared for each case; otherwise the second case would count as
        // already asked and send no request.
        EnforceVersionUpdatePopWin::reset();
        service.clearLog();
        serve(c.extra);
        forced()->popEnforceVersionUpdateWin();
        settle();
        EXPECT_TRUE(alerts().isEmpty());
        EXPECT_FALSE(EnforceVersionUpdatePopWin::isForceUpdateVersion());
        EXPECT_EQ(EnforceVersionUpdatePopWin::isForceChecked(), c.checked);
        EXPECT_TRUE(forced()->isGetConfigVer()) << "a version reply with status 1 ends the checks of this run";
        forced()->popEnforceVersionUpdateWin();
        EXPECT_TRUE(settleWork());
        EXPECT_EQ(configRequests(service, "600"), 1);
    }
}

TEST_F(ForcedPrompt, AFailedVersionQuestionIsAskedAgainByTheNextJob)
{
    serve("<iforce>1</iforce>", 0);
    forced()->popEnforceVersionUpdateWin();
    forced()->popEnforceVersionUpdateWin(); // two jobs starting together: one question
    // Both conditions are needed: the count rises when the question arrives, but the flag falls
    // only after the failed reply was handled. A call made before that would be ignored as a
    // repetition.
    ASSERT_TRUE(processEventsUntil([&] { return configRequests(service, "600") == 1 && !forced()->isGetConfigVer(); }));
    EXPECT_EQ(configRequests(service, "601"), 0);

    // A server error must free the flag just as status 0 did, so the next call raises the count to
    // 2.
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
    forced()->popEnforceVersionUpdateWin();
    ASSERT_TRUE(processEventsUntil([&] { return configRequests(service, "600") == 2 && !forced()->isGetConfigVer(); }));

    serve("<iforce>1</iforce>");
    forced()->popEnforceVersionUpdateWin();
    ASSERT_TRUE(processEventsUntil([&] { return forced()->curAlertView() != nullptr; }));
    EXPECT_EQ(forced()->curAlertView()->title(), QStringLiteral("Mubix音乐（V-)")) << "the texts start empty";
}

TEST_F(ForcedPrompt, NothingIsAskedWithoutNetworkAndAFailedDocumentEndsTheChecks)
{
    env->connected = false;
    serve("<iforce>1</iforce>");
    forced()->popEnforceVersionUpdateWin();
    // Without a network the flag must stay down; if it were raised, the call after reconnecting
    // would ask nothing.
    EXPECT_FALSE(forced()->isGetConfigVer());
    EXPECT_EQ(service.requestCount(ServiceRoutes::kConfigPath), 0);

    env->connected = true;
    // The version question succeeds and only the document fails. The accepted version has already
    // ended the checks, so the second call below sends no further question.
    service.route("GET", ServiceRoutes::kConfigPath, [](const FakeService::Request& r) {
        return r.query.value("cmd") == QLatin1String("600") ? FakeService::Reply::json(R"({"status":1,"configver":7})")
                                                            : FakeService::Reply::text("", 503);
    });
    forced()->popEnforceVersionUpdateWin();
    settle();
    forced()->popEnforceVersionUpdateWin();
    EXPECT_TRUE(settleWork());
    EXPECT_EQ(configRequests(service, "600"), 1);
    // No iforce value was ever read, so the forced check does not count as done although no more
    // questions are sent.
    EXPECT_FALSE(EnforceVersionUpdatePopWin::isForceChecked());
    EXPECT_TRUE(alerts().isEmpty());
}

// An environment whose forced-update check is the application's own.
class RealCheckEnvironment : public TestEnvironment {
public:
    // The qualified call passes over TestEnvironment and runs the check that ServiceEnvironment
    // defines.
    void checkForcedUpdate() override { ServiceEnvironment::checkForcedUpdate(); }
};

TEST_F(ForcedPrompt, AnHttpJobStartsTheCheck)
{
    ServiceEnvironment::setInstance(std::make_shared<RealCheckEnvironment>());
    // With iforce 0 the check runs to its end and sets isForceChecked() without putting up an
    // alert.
    serve("<iforce>0</iforce>");
    service.route("GET", "/job", FakeService::Reply::text("ok"));
    auto job = httpthread::initWithRequest(service.url("/job"));
    auto delegate = std::make_shared<RecordingDelegate>();
    job->setHttpdelegate(delegate);
    job->start();
    ASSERT_TRUE(delegate->waitFor());
    // The job's own reply and the check are separate work, so the end of one says nothing about
    // the other and each gets its own wait.
    ASSERT_TRUE(processEventsUntil([] { return EnforceVersionUpdatePopWin::isForceChecked(); }));
    EXPECT_EQ(configRequests(service, "600"), 1);
}

} // namespace
