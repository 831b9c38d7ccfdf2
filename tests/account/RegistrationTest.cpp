/*
 * Drives a registration through to its end: the request creates the account, a login follows by
 * itself, and the outcome comes back as a notice. The tests therefore run events until the awaited
 * notice is there, and only then look at the login flags, the stored settings and the kept
 * password. The VIP status rules need no service; they set the process-wide flags and the server
 * configuration themselves and put both back at the end.
 */
#include "AccountFixture.h"
#include "account/AccountSecrets.h"
#include "account/VIPStatus.h"
#include "settings/ConfigProtocol.h"
#include "settings/httpthread.h"

using Registration = AccountTest;

TEST_F(Registration, ANewAccountIsLoggedInAtOnceWithTheValuesAsTyped)
{
    // The name and password hold spaces and the characters &, = and %, which would split or change
    // a form field if they were sent unescaped.
    const QString name = "new & = %u", password = "pa ss&=%", email = "";
    RegisterListData::getInstanceRegisterdata()->doRegisterName(name, password, password, email);
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kLoginSuccess).isEmpty(); }));
    EXPECT_TRUE(noticesNamed(LoginOutcome::kRegisterFail).isEmpty());
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_FALSE(isStartLogin);
    const NetUserInfo user = UserOpBLL::shareUserInfo();
    EXPECT_EQ(user.userName, name);
    EXPECT_EQ(ConfigProtocol::getUserNameMessage(), name);
    EXPECT_EQ(ConfigProtocol::getUserEmail(), "") << "an empty e-mail is stored as such";
    EXPECT_EQ(ConfigProtocol::getUserId(), user.userID);
    EXPECT_EQ(AccountSecrets::password(name), password);
    EXPECT_TRUE(VIPFlag::CurVIPFlag()->isLogin());
    EXPECT_FALSE(VIPFlag::CurVIPFlag()->isVip());

    // The service holds the account as typed: a later password login finds it.
    UserOpBLL::reset();
    // With the process-wide user and the flags gone, the login below has to succeed on what the
    // service stored.
    LoginFlags::reset();
    ASSERT_TRUE(logIn(name, password));
    // Notices add up over the test: one from the login that followed the registration, one from
    // this login.
    EXPECT_EQ(noticesNamed(LoginOutcome::kLoginSuccess).size(), 2);
}

TEST_F(Registration, RefusalsAndFailuresGiveTheirText)
{
    struct Case {
        const char* what;
        FakeService::Reply reply;
        QString text;
    };
    // Only the first reply brings a text of its own. A refusal without one gets the general text,
    // an undecodable reply the busy text, and an HTTP failure the server error text with its
    // status, here 503, filled in.
    const QList<Case> cases{
        {"taken", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::registerRefusal("用户名已存在"))),
         "用户名已存在"},
        {"no error text", FakeService::Reply::json(R"({"status":0})"), "注册失败"},
        {"undecodable", FakeService::Reply::text("<html>"), "服务繁忙，请稍候"},
        {"server error", FakeService::Reply::text("", 503), httpthread::kServerError.arg(503)},
    };
    for (const Case& c : cases) {
        answerAlways(c.reply);
        // Notices of earlier cases stay in the list, so the wait is for one more than before;
        // waiting for a non-empty list would end at once from the second case on.
        const qsizetype before = noticesNamed(LoginOutcome::kRegisterFail).size();
        RegisterListData::getInstanceRegisterdata()->doRegisterName("someone", "secret1", "secret1", "a@b.cn");
        ASSERT_TRUE(processEventsUntil([&] { return noticesNamed(LoginOutcome::kRegisterFail).size() > before; }))
            << c.what;
        EXPECT_FALSE(isStartLogin) << c.what;
        const auto fails = noticesNamed(LoginOutcome::kRegisterFail);
        EXPECT_EQ(fails.last().text, c.text) << c.what;
        EXPECT_FALSE(isLoginSucceed) << c.what;
        // Null means never stored, unlike the empty e-mail of a successful registration, which is
        // stored as an empty string.
        EXPECT_TRUE(ConfigProtocol::getUserId().isNull()) << c.what;
        EXPECT_TRUE(AccountSecrets::password("someone").isNull()) << c.what;
    }
}

TEST_F(Registration, ARefusedLoginAfterRegistrationEndsTheRequest)
{
    // Registration and login share one path and differ in the cmd value: 401 is answered with the
    // new id 77, anything else with refusal 107.
    service.route("POST", kUserPath, [](const FakeService::Request& r) {
        return FakeService::Reply::json(r.query.value("cmd") == "401"
                                            ? QByteArray::fromStdString(DemoAccounts::registerReply("77"))
                                            : QByteArray::fromStdString(DemoAccounts::loginRefusal(107)));
    });
    RegisterListData::getInstanceRegisterdata()->doRegisterName("someone", "secret1", "secret1", "a@b.cn");
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kLoginFail).isEmpty(); }));
    EXPECT_EQ(noticesNamed(LoginOutcome::kLoginFail).last().text, "密码错误");
    // The notice may arrive while the request still counts as running, so the flag is waited for
    // instead of read at once.
    EXPECT_TRUE(processEventsUntil([] { return !isStartLogin; })) << "the user may try again";
    // The account exists although its login was refused, so the id from the registration reply
    // stays stored.
    EXPECT_EQ(ConfigProtocol::getUserId(), "77");
    EXPECT_FALSE(isLoginSucceed);
}

TEST(VipStatusRules, ModeFlagAndTodaysCount)
{
    // The modes where the VIP flag alone decides (today's download count plays no part).
    VIPFlag::reset();
    // In mode 2 the VIP flag counts only together with a login: without one the count is 0 and a
    // single download is already too many, with one the count is -1.
    CatalogueConfig::setServerConfig({[] { return true; },
                                      [](const QString& k) { return k == "vipstatus" ? QString("2") : QString(); },
                                      {}, {}});
    VIPFlag::CurVIPFlag()->setIsVip(true);
    EXPECT_FALSE(VIPStatus::isCanDownLoad320()) << "VIP but not logged in";
    EXPECT_EQ(VIPStatus::vipDownLoadCount(), 0);
    EXPECT_TRUE(VIPStatus::isOutofTheDownCount(1));
    VIPFlag::CurVIPFlag()->setIsLogin(true);
    EXPECT_TRUE(VIPStatus::isCanDownLoad320());
    EXPECT_EQ(VIPStatus::vipDownLoadCount(), -1);
    EXPECT_TRUE(VIPStatus::isShowVIPMessage());

    // Mode 0 refuses 320 and hides the VIP message even for the logged-in VIP left from above,
    // while the count stays at -1.
    CatalogueConfig::setServerConfig({[] { return true; },
                                      [](const QString& k) { return k == "vipstatus" ? QString("0") : QString(); },
                                      {}, {}});
    EXPECT_FALSE(VIPStatus::isCanDownLoad320());
    EXPECT_EQ(VIPStatus::vipDownLoadCount(), -1);
    EXPECT_FALSE(VIPStatus::isShowVIPMessage());
    // A configuration without a vipstatus value is taken as mode 1.
    CatalogueConfig::setServerConfig({[] { return true; }, [](const QString&) { return QString(); }, {}, {}});
    EXPECT_EQ(VIPStatus::vipStatus(), 1);
    EXPECT_TRUE(VIPStatus::isCanDownLoad320());
    // Both are process-wide and would otherwise carry over into the tests that run later.
    CatalogueConfig::reset();
    VIPFlag::reset();
}

TEST_F(Registration, TheRegistrationIsAnnounced)
{
    // Observed before the call, because the notice is looked for right after it with no events run
    // in between.
    observe("user_register");
    RegisterListData::getInstanceRegisterdata()->pushBackOnMina();
    EXPECT_EQ(noticesNamed("user_register").size(), 1);
}
