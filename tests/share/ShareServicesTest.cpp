/*
 * Checks the callback registry that share services have in common, and the microblog service on
 * top of it. A block is registered under a name, and a delivery under that name calls it and takes
 * it out. The MicroblogService fixture logs in by answering the address the service opened, after
 * which shares and lookups report to blocks of their own. The service is one shared instance, so
 * it is reset after each test.
 */
#include "Heard.h"
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "share/ShareAuthStore.h"
#include "share/SinaWeibo_MUBIX.h"
#include "share/WeiboSharedBLL.h"

#include <QUrlQuery>

TEST(ShareRegistry, ANameKeepsOneCallbackWhichHearsOnce)
{
    BaseShareBLL service;
    Heard first, second;
    service.addCallBackBlock(first.block(), QLatin1String(BaseShareBLL::kLogin));
    service.addCallBackBlock(second.block(), QLatin1String(BaseShareBLL::kLogin));
    service.addCallBackBlock({}, QLatin1String(BaseShareBLL::kLogin));
    // Of the four registrations one remains: the second replaced the first, and an empty block or
    // an empty name is ignored instead of clearing or adding an entry.
    service.addCallBackBlock(first.block(), QString());
    EXPECT_EQ(service.getCallBackBlockWithName(QLatin1String(BaseShareBLL::kLogin)).size(), 1);
    EXPECT_TRUE(service.getCallBackBlockWithName(QString()).isEmpty());
    LoginRep ok;
    service.deliver(QLatin1String(BaseShareBLL::kLogin), ok);
    // The first delivery has already removed the block, so this one finds nobody and the second
    // Heard keeps a single code.
    service.deliver(QLatin1String(BaseShareBLL::kLogin), ok);
    EXPECT_TRUE(first.codes.isEmpty());
    EXPECT_EQ(second.codes, QList<int>{0});

    // The base class carries out no operation itself: calls a service has not provided throw, and
    // the title falls back to the class name.
    EXPECT_THROW(service.sendMessage(SharedInfo(), {}), BaseShareBLL::ShareMethodMissing);
    EXPECT_THROW(service.loginWithCallBackBlock({}), BaseShareBLL::ShareMethodMissing);
    EXPECT_EQ(service.modelTitle(), QStringLiteral("BaseShareBLL"));
}

class MicroblogService : public ShareTest {
protected:
    void TearDown() override
    {
        // Dropped before the base TearDown removes the browser, environment and secret store it
        // was working with.
        WeiboSharedBLLIntance::reset();
        ShareTest::TearDown();
    }
    WeiboSharedBLL* service() { return WeiboSharedBLLIntance::intance(); }
    void logIn(Heard& heard)
    {
        // A token is planted so that the emptiness check below proves the login cleared it, and
        // does not pass merely because there was none.
        service()->client()->setAccessToken(QStringLiteral("stale"));
        EXPECT_TRUE(service()->loginWithCallBackBlock(heard.block()));
        EXPECT_TRUE(service()->client()->accessToken().isEmpty()) << "a login starts from no token";
        const QUrlQuery q{QUrl(browser->opened().constLast())};
        EXPECT_EQ(q.queryItemValue(QStringLiteral("client_id")), QStringLiteral("7318406127"));
        // The redirect address is passed on still encoded, since it is nested in the query of the
        // approval address.
        ASSERT_EQ(browse(demoBase + QStringLiteral("/weibo/oauth2/approve?redirect_uri=") +
                         q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) + QStringLiteral("&state=") +
                         q.queryItemValue(QStringLiteral("state"))),
                  200);
        ASSERT_TRUE(processEventsUntil([&] { return !heard.codes.isEmpty(); }));
    }
};

TEST_F(MicroblogService, LogsInSharesWithAPictureAndNamesTheUser)
{
    useDemoService();
    Heard login;
    logIn(login);
    EXPECT_EQ(login.codes, QList<int>{0});
    EXPECT_EQ(login.messages, QStringList{QStringLiteral("成功")});
    EXPECT_EQ(login.extra, QLatin1String(ShareRoutes::kUserId));
    EXPECT_EQ(ShareAuthStore(QLatin1String(SinaWeibo_MUBIX::kAuthKey)).savedKeys().size(), 4);

    SharedInfo info;
    info.text = QStringLiteral("a b #x @y");
    info.imgIcon = QImage(8, 8, QImage::Format_RGB32);
    info.imgIcon.fill(Qt::green);
    Heard shared;
    EXPECT_TRUE(service()->sendShared(info, shared.block()));
    ASSERT_TRUE(processEventsUntil([&] { return !shared.codes.isEmpty(); }));
    EXPECT_EQ(shared.messages, QStringList{QStringLiteral("分享成功")});

    Heard user;
    EXPECT_TRUE(service()->getUserInfoWithCallBackBlock(user.block()));
    ASSERT_TRUE(processEventsUntil([&] { return !user.codes.isEmpty(); }));
    EXPECT_EQ(user.codes, QList<int>{0});
    EXPECT_EQ(user.extra, QLatin1String(ShareRoutes::kScreenName));
    EXPECT_EQ(service()->modelTitle(), QStringLiteral("新浪微博"));
    EXPECT_THROW(service()->sendMessage(info, {}), BaseShareBLL::ShareMethodMissing);
}

TEST_F(MicroblogService, ATextPostAnswersNothingAndARefusedPictureIsAFailure)
{
    // The picture decides the address and the outcome. A text-only share posts to update.json and
    // its block hears nothing, even on success; a share with a picture posts to upload.json and
    // reports the platform's refusal.
    fake.route("POST", "/weibo/2/statuses/update.json",
               FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::statusReply(1, "x"))));
    fake.route("POST", "/weibo/2/statuses/upload.json",
               FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::refusal(21332, "invalid_access_token")), 401));
    SharedInfo info;
    info.text = QStringLiteral("a b #x @y");
    Heard text;
    service()->sendShared(info, text.block());
    // No callback is coming, so the wait watches the request's arrival instead. Settling
    // afterwards gives a wrongly delivered answer time to appear before silence is asserted.
    ASSERT_TRUE(processEventsUntil([&] { return fake.requestCount("/weibo/2/statuses/update.json") == 1; }));
    ASSERT_TRUE(settleWork());
    EXPECT_TRUE(text.codes.isEmpty());
    // Checked in the raw body: space, # and @ must be sent as %20, %23 and %40, so that they
    // survive form decoding.
    EXPECT_TRUE(fake.requestsTo("/weibo/2/statuses/update.json").constFirst().body.contains("status=a%20b%20%23x%20%40y"));

    info.imgIcon = QImage(8, 8, QImage::Format_RGB32);
    Heard picture;
    service()->sendShared(info, picture.block());
    ASSERT_TRUE(processEventsUntil([&] { return !picture.codes.isEmpty(); }));
    EXPECT_EQ(picture.codes, QList<int>{1});
    EXPECT_EQ(picture.messages, QStringList{QStringLiteral("invalid_access_token")});
}

TEST_F(MicroblogService, AFailedOrCancelledLoginAnswersWithItsCode)
{
    Heard heard;
    // The client's outcomes are reported by direct calls, with no browser or event loop. The login
    // is begun again before the second outcome because the first delivery used up the registered
    // block.
    service()->loginWithCallBackBlock(heard.block());
    service()->sinaweiboLogInDidCancel(service()->client());
    service()->loginWithCallBackBlock(heard.block());
    service()->sinaweiboLogInDidFailWithError(service()->client(), QStringLiteral("denied"));
    EXPECT_EQ(heard.codes, (QList<int>{2, 1}));
    EXPECT_EQ(heard.messages, (QStringList{QStringLiteral("用户取消"), QStringLiteral("login fail:denied")}));
}
