#include "AccountFixture.h"
#include "support/MonitorSink.h"

#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "statistic/UserActionStatistic.h"

#include <string>

namespace {

// The login road with the reporters the statistics start-up makes, on a service that takes every
// report and a configuration that lets this client report everything.
class LoginReporting : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        monitor = std::make_unique<MonitorSink>(service);
        UserActionMgr::shareInstance();
        UserActionStatistic::resetInstance();
        StatisticMgr::setAlreadySentLoginSuccess(true);
    }
    void TearDown() override
    {
        UserActionMgr::resetInstance();
        monitor.reset();
        UserActionStatistic::resetInstance();
        AccountTest::TearDown();
    }
    bool waitForLoginEvents(const std::string& states) { return monitor->waitFor(15, states); }
    // The login and registration lines of the user action log.
    static QStringList accountActions()
    {
        QStringList found;
        for (const QString& line : UserActionMgr::shareInstance()->allRecords())
            if (line.contains(QStringLiteral("&a=1048&")) || line.contains(QStringLiteral("&a=1050&")))
                found << line;
        return found;
    }
    static int count(int type) { return UserActionStatistic::userActionStatistic()->times(type); }

    std::unique_ptr<MonitorSink> monitor;
};

} // namespace

// A login tells the statistics (once they are ready), the monitor, the daily count and the action
// log, and has the cloud list screen ask for the new account's covers; a refusal for what the
// user typed reaches the action log only, a refusal of the service, a reply that cannot be read
// (logged with its own code) and a lost service the monitor too.
TEST_F(LoginReporting, LoginsAndRefusalsReachTheirReporters)
{
    netCollectionListMusicIsPlayed = true;
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_TRUE(waitForLoginEvents("1"));
    // The daily count is told by a road of its own, which may come after the monitor's event.
    EXPECT_TRUE(processEventsUntil([] { return count(101) >= 1; }));
    EXPECT_EQ(count(101), 1);
    EXPECT_FALSE(netCollectionListMusicIsPlayed) << "the new account's covers are asked for";
    EXPECT_FALSE(StatisticMgr::alreadySentLoginSuccess()) << "sent once the statistics are ready";
    ASSERT_TRUE(processEventsUntil([] { return accountActions().size() == 1; })) << "logged after the head image";
    QStringList actions = accountActions();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("&r=Mubix帐号登录&"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].endsWith(QStringLiteral("&ehc=0&fs=成功"))) << actions[0].toStdString();

    struct Case {
        const char* what;
        FakeService::Reply reply;
        std::string events;
        const char* tail;
    };
    const Case cases[] = {
        {"wrong password", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(107))), "1",
         "&ehc=107&fs=失败"},
        {"refused", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(100))), "10",
         "&ehc=100&fs=失败"},
        {"unreadable", FakeService::Reply::text("<html>busy</html>"), "100", "&ehc=4&fs=失败"},
        {"unreachable", FakeService::Reply::text("", 500), "1000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerAlways(c.reply);
        ASSERT_TRUE(logIn("13912345678", "x"));
        ASSERT_TRUE(waitForLoginEvents(c.events)) << monitor->states(15);
        if (c.tail) {
            actions = accountActions();
            EXPECT_TRUE(actions.last().contains(QStringLiteral("&r=手机号码登录&"))) << actions.last().toStdString();
            EXPECT_TRUE(actions.last().endsWith(QString::fromUtf8(c.tail))) << actions.last().toStdString();
        }
    }
    EXPECT_EQ(accountActions().size(), 4) << "a lost service is no login action";
    EXPECT_EQ(count(101), 1);
}

// A registration counts and logs itself; its login counts as a login but is no login action and
// leaves the cloud list screen's covers alone.
TEST_F(LoginReporting, ARegistrationIsCountedLoggedAndItsLoginReported)
{
    netCollectionListMusicIsPlayed = true;
    RegisterListData::getInstanceRegisterdata()->doRegisterName("newcomer", "pw123456", "pw123456", "");
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kLoginSuccess).isEmpty(); }));
    ASSERT_TRUE(waitForLoginEvents("1"));
    EXPECT_EQ(count(252), 1);
    EXPECT_EQ(count(101), 1);
    EXPECT_TRUE(netCollectionListMusicIsPlayed);
    const QStringList actions = accountActions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].contains(QStringLiteral("&a=1050&"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("&fs=成功&ehc=1&fo=注册&"))) << actions[0].toStdString();

    answerAlways(FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::registerRefusal("用户名已存在"))));
    RegisterListData::getInstanceRegisterdata()->doRegisterName("newcomer", "pw123456", "pw123456", "");
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kRegisterFail).isEmpty(); }));
    EXPECT_EQ(accountActions().size(), 2);
    EXPECT_EQ(count(252), 1);
}
