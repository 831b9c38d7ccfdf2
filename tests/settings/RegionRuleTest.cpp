#include "ServiceFixture.h"

#include "foundation/MXCommonTools.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "settings/HttpRequest.h"
#include "settings/MXConfigure.h"
#include "settings/OperationQueue.h"
#include "support/GrownReplies.h"
#include "support/LogCapture.h"
#include "support/OffMain.h"
#include "support/SettleWork.h"

#include <QDir>
#include <QThreadPool>

#include <cstdlib>
#include <future>
#include <thread>

namespace {

class RegionRule : public ServiceTest {
protected:
    // A configuration whose "chinaip" entry names a main and a backup region address.
    void configureRegionAddresses()
    {
        const QByteArray entry = "<chinaip backup=\"" + service.url("/region/backup").toUtf8() + "\">"
            + service.url("/region/main").toUtf8() + "</chinaip>";
        ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"), ServiceRoutes::document(3, entry)));
        ASSERT_EQ(CdnProtocol::cndprotocol()->LoclCDNConfigVer(), 3);
    }
};

TEST_F(RegionRule, AnswersOfTheMainAndBackupAddresses)
{
    struct Case {
        const char* name;
        QByteArray main;
        QByteArray backup; // empty: no answer
        int stored;
        int answer;
        int backupAsked;
    };
    const QList<Case> cases = {
        {"inside", R"({"status":1,"flag":"1"})", {}, MXConfigure::Unknown, MXConfigure::Inside, 0},
        {"outside, flag as a number", R"({"status":1,"flag":0})", {}, MXConfigure::Unknown, MXConfigure::Outside, 0},
        {"refused status, backup answers", R"({"status":0,"flag":1})", R"({"status":1,"flag":"1"})",
         MXConfigure::Outside, MXConfigure::Inside, 1},
        {"no answer anywhere, stored answer", "not json", {}, MXConfigure::Outside, MXConfigure::Outside, 1},
        {"unknown flag, nothing stored", R"({"status":1,"flag":"7"})", "{}", MXConfigure::Unknown, MXConfigure::Unknown,
         1},
    };
    configureRegionAddresses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        ConfigProtocol::saveChinaIp(c.stored);
        ServiceRoutes::region(service, "/region/main", c.main);
        if (c.backup.isEmpty())
            service.route("GET", "/region/backup", FakeService::Reply::text("", 500));
        else
            ServiceRoutes::region(service, "/region/backup", c.backup);

        EXPECT_EQ(offMain([] { return MXCommonTools::isChinaUser(); }), c.answer);
        EXPECT_EQ(ConfigProtocol::getChinaIp(), c.answer == MXConfigure::Unknown ? c.stored : c.answer);
        EXPECT_EQ(service.requestCount("/region/backup"), c.backupAsked);
        EXPECT_EQ(service.requestCount("/check/isCn"), 0);
        const auto asked = service.requestsTo("/region/main").value(0);
        EXPECT_EQ(asked.query.value("cmd"), QStringLiteral("508"));
        EXPECT_EQ(asked.query.value("plat"), QStringLiteral("3"));
        EXPECT_EQ(asked.query.value("version"), QStringLiteral("1100"));
        EXPECT_EQ(asked.headers.value("user-agent"), QStringLiteral("IPad-1100-CheckChinaUser"));
    }
}

// A configuration whose backup is the main address asks it once: the same question again
// would get the same answer.
TEST_F(RegionRule, ABackupThatIsTheMainAddressIsNotAskedAgain)
{
    const QByteArray main = service.url("/region/main").toUtf8();
    const QByteArray entry = "<chinaip backup=\"" + main + "\">" + main + "</chinaip>";
    ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"), ServiceRoutes::document(3, entry)));
    ASSERT_EQ(CdnProtocol::cndprotocol()->LoclCDNConfigVer(), 3);
    service.route("GET", "/region/main", FakeService::Reply::text("", 500));
    EXPECT_EQ(offMain([] { return MXCommonTools::isChinaUser(); }), MXConfigure::Unknown);
    EXPECT_EQ(service.requestCount("/region/main"), 1);
}

// The answer is read up to each bound its reader takes and refused one step past any; one past
// the bytes stops its transfer there.
TEST_F(RegionRule, AnAnswerIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    for (const GrownReply& grown : grownReplies(R"({"status":1,"flag":"1"})", JsonReply::kSmall)) {
        SCOPED_TRACE(grown.name);
        ServiceRoutes::region(service, "/check/isCn", grown.body);
        LogCapture log("mubix.settings");
        EXPECT_EQ(offMain([this] { return MXCommonTools::isChinaUserHttpRequest(service.url("/check/isCn")); }),
                  grown.withinBounds ? MXConfigure::Inside : MXConfigure::Unknown);
        EXPECT_EQ(log.linesWith({QStringLiteral("failed: reply too large")}).size(), grown.pastBytes ? 1 : 0);
    }
}

// Every check waits for the first question, so its answer may take the time-out in all, however
// its bytes trickle in: one that drips a byte a second of the clock is no answer.
TEST_F(RegionRule, ADrippingAnswerEndsAtTheTimeOut)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    FakeService::Reply drip = FakeService::Reply::json(QByteArray(R"({"status":1,"flag":"1"})") + QByteArray(40, ' '));
    drip.chunkSize = 1;
    drip.chunkDelayMs = 30;
    service.route("GET", "/check/isCn", drip);
    auto answer = std::async(std::launch::async,
                             [this] { return MXCommonTools::isChinaUserHttpRequest(service.url("/check/isCn")); });
    // The clock moves a second for every few bytes: never the time-out between two of them.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        clock->advance(1000);
    EXPECT_EQ(answer.get(), MXConfigure::Unknown);
}

TEST_F(RegionRule, WithoutConfigurationTheBuiltInAddressIsAsked)
{
    EXPECT_EQ(offMain([] { return MXCommonTools::isChinaUser(); }), MXConfigure::Inside);
    EXPECT_EQ(service.requestCount("/check/isCn"), 1);
}

TEST_F(RegionRule, CarrierCountryCodeIsSentEscapedAndPlaceholdersAsEmpty)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("460"), QStringLiteral("460")},
        {QStringLiteral("65535"), QString()},
        {QStringLiteral("null"), QString()},
        {QString(), QString()},
        {QStringLiteral("46&x=1"), QStringLiteral("46&x=1")},
    };
    for (const auto& [code, sent] : cases) {
        SCOPED_TRACE(code.toStdString());
        service.clearLog();
        ConfigProtocol::setCarrierCountryCode(code);
        offMain([this] { return MXCommonTools::isChinaUserHttpRequest(service.url("/check/isCn")); });
        const auto asked = service.requestsTo("/check/isCn").value(0);
        EXPECT_EQ(asked.query.value("mcc"), sent);
        EXPECT_FALSE(asked.query.contains("x"));
    }
}

TEST_F(RegionRule, FlagSettlesOnceWhileConnectedAndExemptAccountsPass)
{
    const auto rule = MXConfigure::ShareConfigure();
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":0})");

    env->connected = false;
    EXPECT_FALSE(offMain([&] { return rule->CanUseNet(); }));
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Unknown);
    EXPECT_EQ(service.requestCount("/check/isCn"), 0);

    env->connected = true;
    EXPECT_FALSE(rule->CanUseNet()) << "the main thread never waits for the question";
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Unknown);
    EXPECT_EQ(service.requestCount("/check/isCn"), 0);

    env->userName = QStringLiteral("vexmoru58");
    EXPECT_TRUE(offMain([&] { return rule->CanUseNet(); }));
    EXPECT_EQ(rule->chinaUserFlag(), 1);
    env->userName.clear();
    EXPECT_FALSE(offMain([&] { return rule->CanUseNet(); }));
    EXPECT_EQ(rule->chinaUserFlag(), 2);
    EXPECT_EQ(service.requestCount("/check/isCn"), 1) << "an answer is final";
}

// An unknown flag is asked at every check while it stays unknown, not once a process: a flag put
// back to unknown after an answer is asked again.
TEST_F(RegionRule, AFlagUnknownAgainIsAskedAtTheNextCheck)
{
    const auto rule = MXConfigure::ShareConfigure();
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":"1"})");
    EXPECT_TRUE(offMain([&] { return rule->CanUseNet(); }));
    EXPECT_TRUE(settleWork());
    ASSERT_EQ(rule->chinaUserFlag(), MXConfigure::Inside);

    rule->setChinaUserFlag(MXConfigure::Unknown);
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":0})");
    EXPECT_FALSE(offMain([&] { return rule->CanUseNet(); }));
    EXPECT_TRUE(settleWork());
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Outside);
    EXPECT_EQ(service.requestCount("/check/isCn"), 2);
}

// A region service that gives no answer leaves the flag undetermined, which keeps no request
// back; it is asked again after a pause that doubles up to its longest, on the global queue,
// never by a check that waits for it.
TEST_F(RegionRule, UndeterminedFlagPassesAndIsAskedAgainAfterGrowingPauses)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const auto rule = MXConfigure::ShareConfigure();
    service.route("GET", "/check/isCn", FakeService::Reply::text("", 500));
    const auto check = [&] {
        const bool canUse = offMain([&] { return rule->CanUseNet(); });
        EXPECT_TRUE(settleWork());
        return canUse;
    };
    EXPECT_TRUE(check());
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Undetermined);
    ASSERT_EQ(service.requestCount("/check/isCn"), 1);

    // A check every two seconds: the questions come after pauses of 2, 4, 8 ... s, then 300 s
    // apart.
    QList<qint64> askedAt;
    for (qint64 second = 2; second <= 1200; second += 2) {
        clock->advance(2000);
        const int before = service.requestCount("/check/isCn");
        EXPECT_TRUE(check()) << second;
        if (service.requestCount("/check/isCn") > before)
            askedAt.append(second);
    }
    EXPECT_EQ(askedAt, (QList<qint64>{2, 6, 14, 30, 62, 126, 254, 510, 810, 1110}));
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Undetermined);

    // The answer, once it comes, settles the flag for good.
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":0})");
    clock->advance(MXConfigure::kLongestPauseMs);
    EXPECT_TRUE(check()) << "the check that finds the pause over does not wait for the question";
    EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Outside);
    EXPECT_FALSE(check());
    clock->advance(MXConfigure::kLongestPauseMs);
    EXPECT_FALSE(check());
    EXPECT_EQ(service.requestCount("/check/isCn"), 12);
}

// A home that kept its region answer uses it while the service gives none; without one, the
// device is not taken to be outside.
TEST_F(RegionRule, WithoutAnAnswerTheKeptOneHolds)
{
    for (const auto& [kept, flag, canUse] : {std::tuple{MXConfigure::Unknown, MXConfigure::Undetermined, true},
                                             std::tuple{MXConfigure::Inside, MXConfigure::Inside, true},
                                             std::tuple{MXConfigure::Outside, MXConfigure::Outside, false}}) {
        SCOPED_TRACE(kept);
        MXConfigure::reset();
        ConfigProtocol::saveChinaIp(kept);
        service.route("GET", "/check/isCn", FakeService::Reply::text("", 500));
        const auto rule = MXConfigure::ShareConfigure();
        EXPECT_EQ(offMain([&] { return rule->CanUseNet(); }), canUse);
        EXPECT_EQ(rule->chinaUserFlag(), flag);
    }
}

// A region service that never answers holds the checks only for the first question's wait:
// then the kept answer decides while the question goes on, and the question goes out once.
TEST_F(RegionRule, AFirstQuestionWithoutAnswerHoldsTheChecksOnlyForItsWait)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    FakeService::Reply never;
    never.hang = true;
    service.route("GET", "/check/isCn", never);
    for (const auto& [kept, canUse, flag] : {std::tuple{MXConfigure::Unknown, true, MXConfigure::Undetermined},
                                             std::tuple{MXConfigure::Inside, true, MXConfigure::Inside},
                                             std::tuple{MXConfigure::Outside, false, MXConfigure::Outside}}) {
        SCOPED_TRACE(kept);
        MXConfigure::reset();
        ConfigProtocol::saveChinaIp(kept);
        const auto rule = MXConfigure::ShareConfigure();
        const int asked = service.requestCount("/check/isCn");
        auto check = std::async(std::launch::async, [rule] { return rule->CanUseNet(); });
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount("/check/isCn") == asked + 1; }));
        EXPECT_EQ(check.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "a check waits for an answer that may come at once";
        clock->advance(MXConfigure::kFirstAnswerWaitMs);
        ASSERT_EQ(check.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(check.get(), canUse);
        EXPECT_EQ(offMain([rule] { return rule->CanUseNet(); }), canUse) << "a later check does not wait";
        EXPECT_EQ(rule->chinaUserFlag(), MXConfigure::Unknown);
        EXPECT_EQ(service.requestCount("/check/isCn"), asked + 1);

        // The question ends at its time-out with no answer: the kept one settles the flag.
        clock->advance(CdnProtocol::kDefaultTimeOutSeconds * 1000LL + 1);
        EXPECT_TRUE(processEventsUntil([&] { return rule->chinaUserFlag() != MXConfigure::Unknown; }));
        EXPECT_TRUE(settleWork());
        EXPECT_EQ(rule->chinaUserFlag(), flag);
    }
}

TEST_F(RegionRule, ConcurrentChecksShareOneQuestion)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        MXConfigure::reset();
        ConfigProtocol::saveChinaIp(MXConfigure::Unknown);
        service.clearLog();
        if (!answered)
            service.route("GET", "/check/isCn", FakeService::Reply::text("", 500));
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([] { EXPECT_TRUE(MXConfigure::ShareConfigure()->CanUseNet()); });
        for (auto& w : workers)
            w.join();
        EXPECT_TRUE(settleWork());
        EXPECT_EQ(service.requestCount("/check/isCn"), 1);
    }
}

TEST_F(RegionRule, ClientRequestsAskTheRuleUnlessToldNot)
{
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":0})");
    service.route("GET", "/data", FakeService::Reply::text("data"));
    for (bool check : {true, false}) {
        SCOPED_TRACE(check);
        auto request = HttpRequest::create(service.url("/data"));
        EXPECT_TRUE(request->isNeedCheckIP());
        request->setIsNeedCheckIP(check);
        bool done = false;
        bool failed = false;
        request->setCompletionHandler([&](HttpRequest&) { done = true; });
        request->setFailedHandler([&](HttpRequest&) { done = failed = true; });
        request->startAsynchronous();
        EXPECT_TRUE(processEventsUntil([&] { return done; }));
        EXPECT_EQ(failed, check);
    }
    EXPECT_EQ(service.requestCount("/data"), 1);
}

// A request asks the region question on the global queue; while the service keeps it waiting
// the question holds its thread, and once its request ends it reads or writes the settings in the
// home. A test's end must leave none of that for after its home went: the process would read and
// write the user's home (the guard ends the process in the child run instead).
TEST_F(RegionRule, AQuestionLeftWaitingByATestEndsBeforeItsHomeGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The backup address answers late: a question whose first request a test's end merely broke
    // off asks there, and is still waiting when the home goes.
    configureRegionAddresses();
    FakeService::Reply never;
    never.hang = true;
    service.route("GET", "/region/main", never);
    FakeService::Reply late = FakeService::Reply::json(R"({"status":1,"flag":"1"})");
    late.delayMs = 500;
    service.route("GET", "/region/backup", late);
    // The child ends without destructors: its home folder goes by hand.
    const auto leave = [this](int code) {
        QDir(home.path()).removeRecursively();
        std::_Exit(code);
    };
    EXPECT_EXIT(
        {
            HttpRequest::create(service.url("/data"))->startAsynchronous();
            if (!processEventsUntil([this] { return service.requestCount("/region/main") == 1; }))
                leave(2);
            endWork();
            platform::AppHome::setOverride(QString()); // as the test's home ends
            OperationQueue::globalQueue()->waitForDone();
            leave(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RegionRule, CarrierTests)
{
    const QList<std::tuple<QString, QString, bool, bool>> codes = {
        // country, network, China mobile, Unicom
        {QStringLiteral("460"), QStringLiteral("01"), true, true},
        {QStringLiteral("461"), QStringLiteral("06"), true, true},
        {QStringLiteral("460"), QStringLiteral("00"), true, false},
        {QStringLiteral("310"), QStringLiteral("010"), false, false},
        {QString(), QString(), false, false},
    };
    for (const auto& [country, network, china, unicom] : codes) {
        SCOPED_TRACE((country + QLatin1Char('/') + network).toStdString());
        ConfigProtocol::setCarrierCountryCode(country);
        ConfigProtocol::setCarrierNetworkCode(network);
        EXPECT_EQ(MXCommonTools::isChinaFromMobile(), china);
        EXPECT_EQ(MXCommonTools::checkChinaUnicom(), unicom);
    }

    auto reachability = std::make_shared<platform::ManualReachability>();
    platform::Reachability::setInstance(reachability);
    struct Case {
        bool connected;
        bool wifi;
        int unicomState;
        bool proxy;
    };
    for (const Case& c : {Case{true, false, 1, true}, Case{true, true, 1, false}, Case{true, false, 0, false},
                          Case{false, false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.connected << c.wifi << c.unicomState);
        env->connected = c.connected;
        c.wifi ? reachability->setWifi() : reachability->setMobile();
        ConfigProtocol::setUnicomState(c.unicomState);
        EXPECT_EQ(MXCommonTools::isUnicomPorxy(), c.proxy);
    }
    platform::Reachability::setInstance(nullptr);
}

} // namespace
