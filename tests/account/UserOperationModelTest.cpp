/*
 * Runs UserOperationModel against the fake service and checks both its answers and what it leaves
 * behind. Open-id registration and verification only return a reply. A sign-token login also fills
 * the shared user, the settings, the stored token, the saved record and the head image, and posts
 * notices. A failed login must leave no trace and reports through a status, whereas the open-id
 * calls raise an exception when there is no configuration.
 */
#include "AccountFixture.h"
#include "account/AccountSecrets.h"
#include "account/UserOperationModel.h"
#include "foundation/NSStringMD5.h"
#include "settings/BaseException.h"
#include "settings/ConfigProtocol.h"

#include <QFile>

namespace {

class UserOperationModelTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the notices are then watched before any test signs in, so
        // none is missed.
        AccountTest::SetUp();
        for (const char* name : {"update_user_right", "user_query_user_vip_gift", "updata_user_headimage"})
            observe(QLatin1String(name));
    }
    // An account made by an open-id registration, with its sign token.
    OtherAccountRep registered(const QString& openId)
    {
        // The partner number is fixed at 2, so a lookup of the same open id must use 2 as well to
        // find the account.
        return offMain([openId] { return UserOperationModel().registOpenID(openId, "Neo", 2); });
    }
    QString savedRecordPath() const
    {
        return fileengine::GetDocumentPath() + u'/' + QLatin1String(UserOpBLL::kUserInfoFile);
    }
};

} // namespace

TEST_F(UserOperationModelTest, RegistersAndVerifiesOpenIdsWithTheirForms)
{
    const OtherAccountRep made = registered("oid-7");
    EXPECT_EQ(made.status, 1);
    EXPECT_FALSE(made.uid.isEmpty());
    EXPECT_FALSE(made.sign.isEmpty());
    const auto request = service.requestsTo(kUserPath).last();
    EXPECT_EQ(request.query.value("cmd"), "415");
    EXPECT_EQ(request.query.value("nickname"), "Neo");
    EXPECT_EQ(request.query.value("partnerid"), "2");
    // The key covers the open id and the partner number, "oid-7" and "2", then the salt; the
    // nickname is left out.
    EXPECT_EQ(request.query.value("key"), NSStringMD5::md5("oid-72quarntelabfix"));
    EXPECT_TRUE(request.headers.value("user-agent").endsWith("-User"));

    const OtherAccountRep verified = offMain([] { return UserOperationModel().verifyOpenID("oid-7", 2); });
    EXPECT_EQ(verified.status, 1);
    EXPECT_EQ(verified.uid, made.uid);
    EXPECT_EQ(service.requestsTo(kUserPath).last().query.value("cmd"), "412");

    // An open id counts only together with its partner: the one registered under 2 is unknown
    // under 3.
    const OtherAccountRep unknown = offMain([] { return UserOperationModel().verifyOpenID("oid-7", 3); });
    EXPECT_EQ(unknown.status, 3);
    EXPECT_EQ(unknown.error, "帐号未绑定");
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0") << "the open-id requests keep nothing";
}

TEST_F(UserOperationModelTest, SignTokenLoginKeepsTheUserAndRunsTheLoginEvent)
{
    const OtherAccountRep made = registered("oid-8");
    // Has to be in place before the login, which fetches the image as part of its work.
    serveHeadImage(made.uid.toStdString());
    const GetUserInfoRep rep = offMain([&] { return UserOperationModel().loginWithUid(made.uid, made.sign); });
    EXPECT_EQ(rep.status, 1);
    EXPECT_EQ(rep.userInfo.userID, made.uid);
    EXPECT_EQ(rep.userInfo.nickName, "Neo");
    EXPECT_FALSE(rep.userInfo.isInitFromLocal);

    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, made.uid);
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_TRUE(ConfigProtocol::getIsAutoLogin());
    EXPECT_EQ(ConfigProtocol::getUserId(), made.uid);
    // The token is kept apart from the user record and looked up by user ID.
    EXPECT_EQ(AccountSecrets::signToken(made.uid), made.sign);
    QFile saved(savedRecordPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains(made.sign.toUtf8())) << "the token stays out of the saved record";
    EXPECT_FALSE(SingerMessageViewHeadImageData::headImageData().isEmpty()) << "the head image was loaded";
    // Exactly one notice of each name, so a login event that ran twice would fail here.
    EXPECT_EQ(noticesNamed("update_user_right").size(), 1);
    EXPECT_EQ(noticesNamed("user_query_user_vip_gift").size(), 1);
}

TEST_F(UserOperationModelTest, FailedSignTokenLoginsAnswerAStatusAndKeepNothing)
{
    // A refusal by the service keeps its own status and text; a reply that cannot be used gives
    // status 2 and a local text.
    struct Case {
        const char* name;
        FakeService::Reply reply;
        qint32 status;
        QString error;
    };
    const Case cases[] = {
        {"refused", FakeService::Reply::json(R"({"status":0,"error":"签名过期"})"), 0, "签名过期"},
        {"not JSON", FakeService::Reply::text("<html>"), 2, "服务器返回数据异常"},
        {"empty", FakeService::Reply::text(""), 2, "服务器返回数据异常"},
        {"HTTP 502", FakeService::Reply::text("", 502), 2, "访问异常,返回码不是200:502"},
    };
    for (const Case& c : cases) {
        answerAlways(c.reply);
        const GetUserInfoRep rep = offMain([] { return UserOperationModel().loginWithUid("10001", "sign"); });
        EXPECT_EQ(rep.status, c.status) << c.name;
        EXPECT_EQ(rep.error, c.error) << c.name;
        // Even the returned record must stay at nobody, although the call named user 10001.
        EXPECT_EQ(rep.userInfo.userID, "0") << c.name;
    }
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0");
    EXPECT_FALSE(isLoginSucceed);
    // Looked at after all four cases, so none of them may have written the record.
    EXPECT_FALSE(QFile::exists(savedRecordPath()));
    EXPECT_TRUE(noticesNamed("update_user_right").isEmpty());
}

TEST_F(UserOperationModelTest, WithoutAServerConfigurationTheLoginFailsAndTheOpenIdRequestsRaise)
{
    useConfiguration(false);
    EXPECT_EQ(UserOperationModel::host_url(), "");
    const GetUserInfoRep rep = offMain([] { return UserOperationModel().loginWithUid("10001", "sign"); });
    EXPECT_EQ(rep.status, UserOperationModel::kFailed);
    // Only the beginning is compared, because the error code follows it.
    EXPECT_TRUE(rep.error.startsWith("访问异常，错误码:")) << rep.error.toStdString();

    // The exception is caught inside the job and its name returned as the result; an empty name
    // means that nothing was raised.
    const auto name = offMain([]() -> QString {
        try {
            UserOperationModel().verifyOpenID("oid", 2);
        } catch (const BaseException& e) {
            return e.name();
        }
        return {};
    });
    EXPECT_EQ(name, "网络访问异常");
    // Both calls must give up before anything is sent.
    EXPECT_EQ(service.requestCount(kUserPath), 0);
}
