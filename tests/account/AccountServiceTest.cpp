/*
 * Runs the account store's blocking calls off the main thread against a loopback service that
 * plays both the user service and the rights server. The fixture's set-up puts the two addresses
 * into the server configuration, so a login reaches the demo accounts and a rights refresh reaches
 * the demo rights. Tests then swap a route to make a server fail or give a chosen answer. Results
 * are read back from the process-wide user and rights records, the saved user file and the notices
 * posted.
 */
#include "AccountFixture.h"
#include "DemoRights.h"
#include "account/UserRightHttpDao.h"
#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "settings/ConfigProtocol.h"

#include <QFile>

namespace {

// The account store's instance side against the demo's user service and rights server.
class AccountService : public AccountTest {
protected:
    static constexpr const char* kRightsPath = "/userright";

    void SetUp() override
    {
        // Goes first: it readies the service whose address is used below, and it sets a
        // configuration of its own that would otherwise replace this one.
        AccountTest::SetUp();
        const QString user = service.url(kUserPath);
        const QString rightsServer = service.baseUrl().mid(int(qstrlen("http://"))) + kRightsPath;
        CatalogueConfig::setServerConfig({[] { return true; },
                                          [user, rightsServer](const QString& k) {
                                              if (k == QLatin1String("privilegeserver"))
                                                  return rightsServer;
                                              return k == QLatin1String("userlogin") ? user : QString();
                                          },
                                          {}, {}});
        // Answers are made from the request body at each call, so a changed user type shows in the
        // next answer. A test that routes this path again replaces this handler.
        service.route("POST", kRightsPath, [this](const FakeService::Request& r) {
            return FakeService::Reply{200, rights.answer(r.body), "application/octet-stream", {}};
        });
        observe(QStringLiteral("user_got_user_right"));
    }
    // The rights server answers this rights message (status 144 and the fields), packed.
    void answerRights(bool playAndSave)
    {
        CProtocolStream m(QByteArray(), CodePage::kGb18030);
        m.WriteChar(UserRightHttpDao::kAllowed);
        m.WriteUShort(3);
        m.WriteChar(0);
        m.WriteUShort(3);
        m.WriteChar(0);
        m.WriteChar(0);
        m.WriteChar(0);
        m.WriteUInt(5);
        m.WriteUInt(5);
        m.WriteChar(1);
        // The flag goes out as one byte, 1 or 0; it is the only field that differs between two
        // calls.
        m.WriteChar(playAndSave);
        m.WriteUInt(30);
        m.WriteByteEncodingString(QStringLiteral("试用"));
        service.route("POST", kRightsPath,
                      FakeService::Reply{200, CloudListSync::CloudProtocolPack(m.GetData()), "application/octet-stream", {}});
    }
    static QList<bool> offeredKinds()
    {
        return {UserOpBLL::mayDownloadFileKind(1), UserOpBLL::mayDownloadFileKind(2), UserOpBLL::mayDownloadFileKind(3)};
    }

    DemoRights rights;
};

} // namespace

TEST_F(AccountService, PasswordLoginKeepsTheUserAndItsRightsGovernTheOfferedQualities)
{
    UserOpBLL store;
    const NetUserInfo user = offMain([&] { return store.loginThrowHttpExceptionWithUserName("demo", "demo123"); });
    EXPECT_EQ(user.userID, "10001");
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "10001");
    EXPECT_TRUE(UserOpBLL::getUserInfoFrompListFile(UserOpBLL::kUserInfoFile).has_value());
    EXPECT_TRUE(UserOpBLL::shareUserRightInfo().isFromNet);
    EXPECT_EQ(offeredKinds(), (QList<bool>{true, true, false})) << "a free account of the demo: up to standard mp3";
    EXPECT_EQ(noticesNamed("user_got_user_right").size(), 1);
    // One song is asked for twice: status 145 while the account is free, 144 once it is gold.
    const AskForSongInfo highQuality{"a", QByteArray(16, 'h'), 320, 3, "mp3"};
    EXPECT_EQ(offMain([&] { return store.askForDownLoadWithSongInfo({highQuality}); }).status, 145u);

    // The same account once it is gold.
    NetUserInfo gold = UserOpBLL::shareUserInfo();
    // Only the client's copy of the user changes here, not the demo's account, so the new rights
    // follow from the type the client sends.
    gold.userVIPType = 3;
    UserOpBLL::copyToShareUserInfo(gold);
    offMain([&] { store.refreshUserRight(); });
    EXPECT_EQ(offeredKinds(), (QList<bool>{true, true, true}));
    EXPECT_EQ(UserOpBLL::shareUserRightInfo().restDownloadCount, 150);
    const AskForDownLoadRep rep = offMain([&] { return store.askForDownLoadWithSongInfo({highQuality}); });
    EXPECT_EQ(rep.status, 144u) << "the ask names the process-wide user's VIP type";
    // The accepted ask takes one from the 150 downloads the refresh reported, which leaves 149.
    EXPECT_EQ(rep.restDownloadCount, 149u);
}

TEST_F(AccountService, RefusedLoginsRaiseAndKeepNothing)
{
    UserOpBLL store;
    // A call that raises nothing gives -1, so 0 here proves that the refusal came as an exception.
    EXPECT_EQ(raised([&] { store.loginThrowHttpExceptionWithUserName("demo", "wrong"); }).first, 0);
    EXPECT_EQ(raised([&] { store.loginThrowHttpExceptionWithUid("10001", "stale"); }).first, 0);
    answerAlways(FakeService::Reply::text("", 500));
    EXPECT_EQ(raised([&] { store.loginThrowHttpExceptionWithUid("10001", "stale"); }),
              std::make_pair(qint64(999), QString("返回码不是200:500")));
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0");
    EXPECT_FALSE(UserOpBLL::getUserInfoFrompListFile(UserOpBLL::kUserInfoFile).has_value());
    EXPECT_TRUE(noticesNamed("user_got_user_right").isEmpty()) << "no refresh after a refusal";
}

TEST_F(AccountService, SignTokenLoginLeavesTheRightsAlone)
{
    UserOpBLL store;
    const NetUserInfo first = offMain([&] { return store.loginThrowHttpExceptionWithUserName("demo", "demo123"); });
    // Clears what the first login fetched; a refresh by the second login would set isFromNet
    // again.
    UserOpBLL::setShareUserRightInfo(UserRightInfo());
    offMain([&] { return store.loginThrowHttpExceptionWithUid(first.userID, first.userSign); });
    EXPECT_EQ(UserOpBLL::shareUserInfo().userName, "demo");
    EXPECT_FALSE(UserOpBLL::shareUserRightInfo().isFromNet);
}

TEST_F(AccountService, AFailedRefreshFallsBackToTheTypesDefaults)
{
    NetUserInfo gold;
    gold.userID = QStringLiteral("10001");
    gold.userVIPType = 3;
    UserOpBLL::copyToShareUserInfo(gold);
    service.route("POST", kRightsPath, FakeService::Reply::text("", 502));
    UserOpBLL store;
    offMain([&] { store.refreshUserRight(); });
    UserRightInfo expected;
    expected.setDefaultRightWithVipType(3);
    EXPECT_EQ(UserOpBLL::shareUserRightInfo(), expected);
    EXPECT_EQ(noticesNamed("user_got_user_right").size(), 1) << "announced all the same";
}

TEST_F(AccountService, RightsWithoutPlayAndSaveTurnBufferedSavingOff)
{
    UserOpBLL store;
    for (const bool playAndSave : {true, false}) {
        // Switched on before each pass, so the false stored in the second pass can only come from
        // the rights.
        ConfigProtocol::setSaveFileWhenBuffered(true);
        answerRights(playAndSave);
        offMain([&] { store.refreshUserRight(); });
        EXPECT_EQ(UserOpBLL::shareUserRightInfo().vipTypeName, "试用");
        const QVariantMap stored = ConfigProtocol::LoadConfigValues().value("saveFileWhenBufferedWithUser").toMap();
        // Still one entry after the second pass, which overwrites the first's value; the check
        // also keeps first() off an empty map.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().toBool(), playAndSave);
    }
}
