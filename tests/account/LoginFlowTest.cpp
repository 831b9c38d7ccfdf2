#include "AccountFixture.h"
#include "CloudListService.h"
#include "DemoForm.h"
#include "account/AccountLogin.h"
#include "account/AccountSecrets.h"
#include "cloud/CloudMusicMenguData.h"
#include "foundation/MXCommonTools.h"
#include "platform/AppHome.h"
#include "platform/AppThreads.h"
#include "platform/ManualClock.h"
#include "platform/SecretServiceStore.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceRoutes.h"
#include "settings/httpthread.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/StatisticUser.h"
#include "statistic/UserActionStatistic.h"
#include "support/LogCapture.h"
#include "support/SettleWork.h"
#include "support/SilentSecretService.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A secret store that counts the calls it ended, answered or not.
class KeyringCallCount : public platform::SecretStore {
public:
    explicit KeyringCallCount(std::shared_ptr<platform::SecretStore> store)
        : m_store(std::move(store))
    {
    }
    bool store(const QString& service, const QString& account, const QString& secret) override
    {
        return counted(m_store->store(service, account, secret));
    }
    QString lookup(const QString& service, const QString& account) override
    {
        return counted(m_store->lookup(service, account));
    }
    bool remove(const QString& service, const QString& account) override
    {
        return counted(m_store->remove(service, account));
    }
    int ended() const { return m_ended; }

private:
    template <typename T> T counted(T answer)
    {
        ++m_ended;
        return answer;
    }

    std::shared_ptr<platform::SecretStore> m_store;
    std::atomic<int> m_ended{0};
};

} // namespace

using LoginFlow = AccountTest;

// A keyring that never answers holds neither the login's reply nor the log-out (the window's
// thread), and the quit ends the calls that wait for it.
TEST_F(LoginFlow, AKeyringThatNeverAnswersHoldsNoLoginNorLogOutAndTheQuitEndsItsCalls)
{
    SilentSecretService& silent = SilentSecretService::instance();
    ASSERT_TRUE(silent.ok());
    const SilentSecretService::Use onTheSessionBus;
    // The keyring's calls wait for the clock, which stays still.
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    const auto keyring = std::make_shared<KeyringCallCount>(std::make_shared<platform::SecretServiceStore>());
    platform::SecretStore::setInstance(keyring);
    const std::shared_ptr<void> reopen(nullptr, [](void*) { platform::SecretStore::open(); });

    ASSERT_TRUE(logIn("demo", "demo123"));
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_TRUE(processEventsUntil([&] { return silent.calls() > 0; })) << "the keyring was asked";
    LoginOutcome::forgetSession();
    EXPECT_FALSE(ConfigProtocol::getIsAutoLogin());
    EXPECT_EQ(keyring->ended(), 0) << "the sign token's and password's stores and the removal wait";

    // The next start's login reads what the keyring keeps, behind the calls still waiting.
    ConfigProtocol::setIsAutoLogin(true);
    std::future<bool> launch = std::async(std::launch::async, &UserLoginListData::startAutoLoginAtLaunch);
    platform::SecretStore::close();
    platform::AppThreads::joinAll();
    ASSERT_TRUE(processEventsUntil([&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(keyring->ended(), 5) << "two stores, a removal, two reads";
    EXPECT_FALSE(launch.get()) << "nothing read, no login at launch";
}

// The daily count of logins.
constexpr int kLoginCount = 101;

TEST_F(LoginFlow, PasswordLoginRemembersTheUserAndKeepsThePasswordSecret)
{
    LogCapture accountLog("mubix.account");
    ASSERT_TRUE(logIn(" demo", "demo123")) << "the flow sends what it is given";
    EXPECT_EQ(noticesNamed(LoginOutcome::kLoginFail).size(), 1) << "the name is compared as typed";
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_EQ(noticesNamed(LoginOutcome::kLoginSuccess).size(), 1);
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_FALSE(isStartLogin);

    const NetUserInfo user = UserOpBLL::shareUserInfo();
    EXPECT_EQ(user.userID, "10001");
    EXPECT_EQ(user.userName, "demo");
    EXPECT_FALSE(user.userSign.isEmpty());
    EXPECT_FALSE(user.isAutoLogin);
    EXPECT_EQ(ConfigProtocol::getUserNameMessage(), "demo");
    EXPECT_EQ(ConfigProtocol::getUserId(), "10001");
    EXPECT_TRUE(ConfigProtocol::getIsAutoLogin());
    EXPECT_TRUE(ConfigProtocol::getIsSavePassWord());
    EXPECT_EQ(UserLoginListData::getInstanceLogindata()->getPassvord("demo"), "demo123");
    EXPECT_EQ(AccountSecrets::signToken("10001"), user.userSign);

    // The password and the sign token live in the private secret file only.
    EXPECT_EQ(QFileInfo(secrets->path()).permissions() & 0x0077, 0) << "readable by the owner only";
    for (const QString& file : filesUnder(home.path())) {
        if (home.file(file) == secrets->path())
            continue;
        const QByteArray bytes = readAll(home.file(file));
        EXPECT_FALSE(bytes.contains("demo123")) << file.toStdString();
        EXPECT_FALSE(bytes.contains(user.userSign.toUtf8())) << file.toStdString();
    }
    for (const QString& line : accountLog.lines())
        EXPECT_FALSE(line.contains("demo123") || line.contains(user.userSign)) << line.toStdString();

    const auto saved = UserOpBLL::getUserInfoFrompListFile("userInfo.plist");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userName, "demo");
    // The files that hold the user's name and e-mail are the user's own, as the secrets are.
    for (const char* personal : {"userInfo.plist", "userMessageInfo.plist"}) {
        const QFileInfo file(platform::AppHome::documentsPath() + u'/' + QLatin1String(personal));
        ASSERT_TRUE(file.exists()) << personal;
        EXPECT_EQ(file.permissions() & 0x0077, 0) << personal << " readable by the owner only";
    }
    EXPECT_TRUE(processEventsUntil([] { return !SingerMessageViewHeadImageData::headImageData().isEmpty(); }))
        << "the head image is downloaded";
}

TEST_F(LoginFlow, EveryFailureGivesItsTextAndLeavesTheLoggedInUserAsItWas)
{
    ASSERT_TRUE(logIn("demo", "demo123"));
    const NetUserInfo before = UserOpBLL::shareUserInfo();
    const QByteArray savedBefore = readAll(home.file("Documents/userInfo.plist"));
    const QVariantMap settingsBefore = ConfigProtocol::LoadUserMessage();

    struct Case {
        const char* what;
        FakeService::Reply reply;
        QString text;
    };
    const QList<Case> cases{
        {"wrong password", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(107))),
         "密码错误"},
        {"unknown user", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(103))),
         "用户名不存在"},
        {"refused", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(100))), "登录失败"},
        {"busy", FakeService::Reply::json(QByteArray::fromStdString(DemoAccounts::loginRefusal(104))), "服务繁忙"},
        {"undecodable", FakeService::Reply::text("<html>"), "服务繁忙"},
        {"server error", FakeService::Reply::text("", 500), httpthread::kServerError.arg(500)},
        // A success that names no user would go on as user 0, its cloud lists synced for nobody.
        {"status 1 without a user id", FakeService::Reply::json(R"({"status":1,"username":"demo"})"), "服务繁忙"},
        {"user id 0", FakeService::Reply::json(R"({"status":1,"uid":"0","username":"demo"})"), "服务繁忙"},
        {"user id of no number", FakeService::Reply::json(R"({"status":1,"uid":"x","username":"demo"})"), "服务繁忙"},
        // Saved and copied, but no login: last, since it changes the record.
        {"status 1 without a name", FakeService::Reply::json(R"({"status":1,"uid":"666"})"), "服务繁忙"},
    };
    for (const Case& c : cases) {
        answerAlways(c.reply);
        const qsizetype failures = noticesNamed(LoginOutcome::kLoginFail).size();
        ASSERT_TRUE(logIn("demo", "other")) << c.what;
        const auto fails = noticesNamed(LoginOutcome::kLoginFail);
        ASSERT_EQ(fails.size(), failures + 1) << c.what;
        EXPECT_EQ(fails.last().text, c.text) << c.what;
        EXPECT_TRUE(fails.last().onMain) << c.what;
        EXPECT_TRUE(isLoginSucceed) << c.what;
        EXPECT_FALSE(isStartLogin) << c.what;
        EXPECT_TRUE(UserOpBLL::OnLoginUserName().isNull()) << c.what;
        EXPECT_EQ(ConfigProtocol::LoadUserMessage(), settingsBefore) << c.what;
        EXPECT_EQ(UserLoginListData::getInstanceLogindata()->getPassvord("demo"), "demo123") << c.what;
        if (QString(c.what) != "status 1 without a name") {
            EXPECT_EQ(UserOpBLL::shareUserInfo(), before) << c.what;
            EXPECT_EQ(readAll(home.file("Documents/userInfo.plist")), savedBefore) << c.what;
        }
    }
}

TEST_F(LoginFlow, TransportFailuresGiveTheJobsText)
{
    useConfiguration(false);
    ASSERT_TRUE(logIn("demo", "demo123"));
    EXPECT_EQ(noticesNamed(LoginOutcome::kLoginFail).last().text, httpthread::kTimedOut);

    useConfiguration(true);
    env->connected = false;
    ASSERT_TRUE(logIn("demo", "demo123"));
    EXPECT_EQ(noticesNamed(LoginOutcome::kLoginFail).last().text, httpthread::kNoNetwork);
    EXPECT_FALSE(isLoginSucceed);
    EXPECT_FALSE(isStartLogin);
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0");
    EXPECT_FALSE(QFile::exists(home.file("Documents/userInfo.plist")));
}

TEST_F(LoginFlow, NextStartLogsInWithTheSignTokenAlone)
{
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_TRUE(waitForReplies()) << "the process ends with its login handled";
    // A new process: nothing in memory, the settings and secrets on disk.
    UserOpBLL::reset();
    LoginFlags::reset();
    UserLoginListData::reset();
    ConfigProtocol::resetCache();
    service.clearLog();
    // The start-up login stays under way until its reply has been handled whole: its success is
    // told while the flag still says so, and the monitor and the daily count come after the notice.
    const int countedBefore = UserActionStatistic::userActionStatistic()->times(kLoginCount);
    std::atomic<bool> underWay{false};
    std::atomic<int> counted{-1};
    platform::NotificationCenter::defaultCenter()->addObserver(
        LoginOutcome::kLoginSuccess, &underWay, [&](const QString&, const QVariantMap&) {
            underWay = g_isautologiin.load();
            counted = UserActionStatistic::userActionStatistic()->times(kLoginCount) - countedBefore;
        });

    ASSERT_TRUE(UserLoginListData::startAutoLoginAtLaunch());
    ASSERT_TRUE(processEventsUntil([&] { return noticesNamed(LoginOutcome::kLoginSuccess).size() == 2; }));
    EXPECT_TRUE(processEventsUntil([] { return !g_isautologiin; }));
    platform::NotificationCenter::defaultCenter()->removeObserver(&underWay);
    EXPECT_TRUE(underWay);
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(UserActionStatistic::userActionStatistic()->times(kLoginCount), countedBefore + 1);
    const auto requests = service.requestsTo(kUserPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].body.startsWith("crypt=")) << "the sign-token form goes in clear";
    EXPECT_FALSE(requests[0].body.contains("demo123"));
    EXPECT_EQ(UserLoginListData::getInstanceLogindata()->loginType(), UserLoginListData::kSignLogin);
    EXPECT_TRUE(UserOpBLL::shareUserInfo().isAutoLogin);
    EXPECT_EQ(UserOpBLL::shareUserInfo().userName, "demo");
}

TEST_F(LoginFlow, AutomaticLoginFallsBackToThePasswordAndStaysSilentOnRefusal)
{
    ConfigProtocol::setIsAutoLogin(true);
    ConfigProtocol::setIsSavePassWord(true);
    EXPECT_FALSE(UserLoginListData::startAutoLoginAtLaunch()) << "nothing stored";
    ConfigProtocol::setUserNameMessage("demo");
    ConfigProtocol::setUserEmail("m@x.cn");
    AccountSecrets::storePassword("demo", "wrong");

    ASSERT_TRUE(UserLoginListData::startAutoLoginAtLaunch());
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kLoginError).isEmpty() && !isStartLogin; }));
    EXPECT_TRUE(processEventsUntil([] { return !g_isautologiin; }));
    EXPECT_TRUE(noticesNamed(LoginOutcome::kLoginFail).isEmpty()) << "a refused start-up login says nothing";
    const auto requests = service.requestsTo(kUserPath);
    ASSERT_EQ(requests.size(), 1);
    const auto form = DemoForm::parse(MXCommonTools::userInfoDecrypt(requests[0].body.mid(6)).toStdString());
    EXPECT_EQ(form.at("imei"), "m@x.cn");
}

TEST_F(LoginFlow, AReplyWritesOnlyTheAccountsOwnFiles)
{
    // The bundled server configuration is copied on its first use, which an earlier test in the
    // process may or may not have made; it is the configuration's own file, not the account's.
    ConfigProtocol::GetCDNConfigPath();
    const QStringList before = filesUnder(home.path());
    answerAlways(FakeService::Reply::json(
        R"({"status":1,"uid":"10001/../../../x","username":"../../evil/name","email":"/tmp/e",)"
        R"("icon":"file:///etc/passwd","sign":"../s","nickname":"../n"})"));
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_EQ(noticesNamed(LoginOutcome::kLoginSuccess).size(), 1);
    // The secrets are written on the secret store's own thread.
    platform::SecretQueue::run([](platform::SecretStore&) {});
    // The settings files are placed by their writer thread.
    ASSERT_TRUE(ConfigProtocol::flushWrites(std::chrono::seconds(30)));
    QStringList added;
    for (const QString& f : filesUnder(home.path())) {
        if (!before.contains(f))
            added << f;
    }
    // The settings files, the saved user record and the secrets, nothing named by the reply.
    EXPECT_EQ(added, QStringList({"Documents/MubixConfigPlist.plist", "Documents/userInfo.plist",
                                  "Documents/userMessageInfo.plist", "Library/secrets.plist"}));
    EXPECT_TRUE(SingerMessageViewHeadImageData::headImageData().isEmpty()) << "only http(s) head images";
}

// An observer of the outcome hears each login's end, on whichever road it ends; a login under way
// can be declared over.
TEST_F(LoginFlow, AnObserverHearsEachOutcome)
{
    struct Observer : UserLoginListDataDelegate {
        void respondDoLoginSuccess() override { heard.append("success"); }
        void respondLoginFail() override { heard.append("fail"); }
        QStringList heard;
    } observer;
    const auto flow = UserLoginListData::getInstanceLogindata();
    flow->setDelegate(&observer);
    EXPECT_EQ(flow->delegate(), &observer);
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_TRUE(logIn("demo", "wrong"));
    useConfiguration(false);
    ASSERT_TRUE(logIn("demo", "demo123")) << "no address: the job fails";
    EXPECT_EQ(observer.heard, (QStringList{"success", "fail", "fail"}));
    flow->setDelegate(nullptr);

    isStartLogin = true;
    flow->closeAlertThread();
    EXPECT_FALSE(isStartLogin);
}

// A login on either road, the login panel's or the one that follows a registration.
struct LoginRoad {
    const char* name;
    std::function<void()> start;
};

static QList<LoginRoad> loginRoads()
{
    return {
        {"password", [] { UserLoginListData::getInstanceLogindata()->doLoginName("demo", "demo123", "", true, true); }},
        {"registration",
         [] { RegisterListData::getInstanceRegisterdata()->doRegisterName("fresh", "fresh123", "fresh123", ""); }},
    };
}

// The statistics' application info hears every login, so the rating prompt counts a logged-in
// user's songs against its own limit.
TEST_F(LoginFlow, EveryLoginIsHeardByTheApplicationInfo)
{
    observe(QStringLiteral("user_login"));
    for (const LoginRoad& road : loginRoads()) {
        SCOPED_TRACE(road.name);
        AppCommonInfo::resetInstance();
        ASSERT_FALSE(AppCommonInfo::appCommonInfo()->isUserLogin());
        const qsizetype before = noticesNamed(LoginOutcome::kLoginSuccess).size();
        const qsizetype heardBefore = noticesNamed(LoginOutcome::kUserLogin).size();
        road.start();
        // The two notices are posted one after the other on the login's thread: the test waits
        // for the second as well.
        ASSERT_TRUE(processEventsUntil([&] {
            return noticesNamed(LoginOutcome::kLoginSuccess).size() > before
                && noticesNamed(LoginOutcome::kUserLogin).size() > heardBefore;
        }));
        EXPECT_TRUE(AppCommonInfo::appCommonInfo()->isUserLogin());
        ASSERT_FALSE(notices().isEmpty());
        EXPECT_EQ(notices().last().name, QStringLiteral("user_login")) << "after the screens' notice";
    }
    AppCommonInfo::resetInstance();
}
// Every login asks the cloud list service for the user's lists afresh and drops the lists held
// until then: a sync that fails leaves none of the earlier ones on show.
TEST_F(LoginFlow, EveryLoginSyncsTheCloudListsAfresh)
{
    CloudListService cloud;
    std::atomic<bool> cloudDown{false};
    service.route("POST", "/cloudlist", [&](const FakeService::Request& r) {
        FakeService::Reply reply;
        reply.body = cloudDown ? QByteArray() : cloud.answer(r.body);
        reply.contentType = "application/octet-stream";
        reply.status = reply.body.isEmpty() ? 500 : 200;
        return reply;
    });
    {
        QFile file(ConfigProtocol::GetCDNConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ServiceRoutes::document(1, "<netfavorite>" + service.url("/cloudlist").toUtf8() + "</netfavorite>"));
    }
    CloudMusicMenguData::resetInstance();
    const auto lists = CloudMusicMenguData::CloudMusicMenu();
    const std::shared_ptr<void> dropLists(nullptr, [](void*) { CloudMusicMenguData::resetInstance(); });
    const auto settled = [&] {
        int before = -1;
        while (before != service.requestCount("/cloudlist")) {
            before = service.requestCount("/cloudlist");
            lists->waitUntilRequestsStarted();
            if (!settleWork())
                return false;
        }
        return true;
    };
    for (const LoginRoad& road : loginRoads()) {
        SCOPED_TRACE(road.name);
        cloudDown = false;
        lists->listLMVersion(QStringLiteral("10001"));
        ASSERT_TRUE(settled());
        ASSERT_EQ(lists->DefaultList().size(), 1) << "held from an earlier sync";

        cloudDown = true;
        const int asked = service.requestCount("/cloudlist");
        const qsizetype before = noticesNamed(LoginOutcome::kLoginSuccess).size();
        road.start();
        ASSERT_TRUE(processEventsUntil([&] { return noticesNamed(LoginOutcome::kLoginSuccess).size() > before; }));
        ASSERT_TRUE(settled());
        EXPECT_GT(service.requestCount("/cloudlist"), asked) << "the login starts a sync";
        EXPECT_TRUE(lists->DefaultList().isEmpty());
        EXPECT_TRUE(lists->CustomList().isEmpty());
    }
}

// The reports see the user record the account code keeps: a login from the panel is not an
// automatic one, and after a log-out nobody is logged in, whatever the settings remember.
TEST_F(LoginFlow, TheReportsSeeTheUserRecord)
{
    UserOpBLL::installServiceSources();
    const std::shared_ptr<void> uninstall(nullptr, [](void*) {
        ServiceEnvironment::setLoginUserNameSource(nullptr);
        ServiceEnvironment::setAccountSources(nullptr, nullptr);
        ConfigProtocol::setLoggedInUserIdSource(nullptr);
        StatisticUser::setSource(nullptr);
    });
    ASSERT_TRUE(logIn("demo", "demo123"));
    ASSERT_TRUE(ConfigProtocol::getIsAutoLogin()) << "the next start logs in by itself";
    StatisticUser seen = StatisticUser::current();
    EXPECT_TRUE(seen.isLogin);
    EXPECT_EQ(seen.userID, "10001");
    EXPECT_FALSE(seen.isAutoLogin);
    EXPECT_EQ(seen.vipType, UserOpBLL::shareUserInfo().userVIPType);

    UserOpBLL::reSetShareUserInfo();
    ASSERT_EQ(ConfigProtocol::getUserId(), "10001");
    seen = StatisticUser::current();
    EXPECT_FALSE(seen.isLogin);
    EXPECT_EQ(seen.userIdNumber(), 0);
}
