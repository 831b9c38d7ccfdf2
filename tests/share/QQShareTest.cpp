/*
 * Exercises QQ sharing from login to delivered answer, together with its refusals and failures. A
 * login starts at the shared QQShareBLL, which opens a page in the recording browser; the helpers
 * read the redirect address and state from that page, play the platform's return, and the outcome
 * reaches the block of a Heard. Most outcomes arrive through the event loop, so the tests run
 * processEventsUntil before reading them. The shared service and the installed-client hook are
 * process-wide, so TearDown clears both between tests.
 */
#include "QQRoutes.h"
#include "Heard.h"
#include "ShareFixture.h"

#include "share/QQShareBLL.h"
#include "share/QQShareBLLInstance.h"
#include "share/ShareAuthStore.h"
#include "support/SavedShareLogin.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// A client of the channel that asks for the QQ client before a login.
class Channel1009 : public QQShareBLL {
protected:
    QString channel() const override { return QStringLiteral("1009"); }
};

// Copies the std::string that QQRoutes builds into the byte array a fake reply takes, so a
// temporary string may be passed.
QByteArray json(const std::string& body) { return QByteArray::fromStdString(body); }

} // namespace

class QQService : public ShareTest {
protected:
    void TearDown() override
    {
        // The service goes first, while the fixture's browser, environment and secret store are
        // still installed; the base TearDown takes those away.
        QQShareBLLInstance::reset();
        // The hook may be a lambda holding references to a test's locals, so it must not outlive
        // the test. An empty function removes it.
        QQMessageInterface::setInstalledTest({});
        ShareTest::TearDown();
    }
    // Looked up on each call instead of being kept in a member, because after a reset the next
    // call has to reach the new instance.
    QQShareBLL* service() { return QQShareBLLInstance::instance(); }

    // Starts a login and returns the query of the authorisation page it opened.
    QUrlQuery startLogin(Heard& heard)
    {
        // EXPECT is used because this helper returns a value, and gtest's ASSERT macros need a
        // function returning void.
        EXPECT_TRUE(service()->loginWithCallBackBlock(heard.block()));
        // The browser keeps the addresses opened during a test, so after repeated logins only the
        // last one carries the current state.
        return QUrlQuery(QUrl(browser->opened().constLast()));
    }
    // Plays the browser on one of the demo platform's answers ("approve" or "deny").
    void answerLogin(const QUrlQuery& page, const QString& answer, Heard& heard)
    {
        // The redirect address stays percent-encoded because it becomes a value inside another
        // query; decoded, its own separators could split the outer one. The arg() call binds to
        // the first literal alone, so it never sees the percent signs appended after it.
        ASSERT_EQ(browse(demoBase + QStringLiteral("/qq/oauth2.0/%1?redirect_uri=").arg(answer) +
                         page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) +
                         QStringLiteral("&state=") + page.queryItemValue(QStringLiteral("state"))),
                  200);
        // The page can load before the login has finished, so the block is waited for separately.
        // A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(processEventsUntil([&] { return !heard.codes.isEmpty(); }));
    }
    // Returns to the client's loopback address with the given query after the state.
    int returnToClient(const QUrlQuery& page, const QString& rest)
    {
        // Here the redirect address is itself the one requested, so it is decoded, unlike in
        // answerLogin. The rest is appended directly after the state, so it must be empty or begin
        // with an ampersand: "&code=abc" gives "?state=S&code=abc".
        return browse(page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) + QStringLiteral("?state=") +
                      page.queryItemValue(QStringLiteral("state")) + rest);
    }
    // Puts a token and an open id straight into the client, which is enough for shares and lookups
    // to be accepted without a browser round trip.
    void logInWithFakeToken()
    {
        service()->client()->setAccessToken(QStringLiteral("tok"));
        service()->client()->setOpenId(QStringLiteral("OPEN"));
    }
    // Reads back what the demo platform recorded, over a plain blocking request to the port in
    // demoBase. If no answer comes the array is empty, so the caller's size check fails instead of
    // a null result being used.
    QJsonArray demoEntries()
    {
        httplib::Client client("127.0.0.1", QUrl(demoBase).port());
        auto res = client.Get("/qq/shares.json");
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("entries").toArray()
                   : QJsonArray();
    }
};

// One login carries the whole test: the share, the message and the user lookup run on its token,
// and the last part reads it back from storage. The steps therefore depend on their order.
TEST_F(QQService, LogsInSharesSendsAndNamesTheUserOnTheDemoPlatform)
{
    // Needed before the login, since answerLogin and the try-listen link below are built from
    // demoBase, which is empty until now.
    useDemoService();
    Heard login;
    const QUrlQuery page = startLogin(login);
    EXPECT_EQ(page.queryItemValue(QStringLiteral("client_id")), QStringLiteral("738062"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("get_user_info,add_share,get_simple_userinfo"));
    EXPECT_EQ(browse(page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) +
                     QStringLiteral("?state=forged&code=c")),
              400)
        << "a forged state is refused, the login waits on";
    answerLogin(page, QStringLiteral("approve"), login);
    // Comparing the whole list, not just its first item, also catches a block that has heard more
    // than once.
    EXPECT_EQ(login.codes, QList<int>{0});
    EXPECT_EQ(login.messages, QStringList{QStringLiteral("成功")});
    EXPECT_EQ(login.extra, QLatin1String(QQRoutes::kOpenId));
    EXPECT_TRUE(service()->isAuthValid());
    EXPECT_EQ(ShareAuthStore(QLatin1String(QQShareBLL::kAuthKey), QStringLiteral("QQ")).savedKeys(),
              (QStringList{"QQAccessTokenKey", "QQExpirationDateKey", "QQUserIDKey"}));
    ASSERT_TRUE(ConfigProtocol::flushWrites(std::chrono::seconds(30))); // the settings file is in place
    // The raw bytes of the file are searched, because reading the value back through the settings
    // code would not show the form in which it is stored.
    QFile settings(ConfigProtocol::GetConfigPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(service()->client()->accessToken().toUtf8())) << "the token is kept secret";

    SharedInfo info;
    info.text = QStringLiteral("好歌");
    info.title = QStringLiteral("晴天");
    info.singerName = QStringLiteral("周");
    info.tryListenUrl = demoBase + QStringLiteral("/weixin/?hash=AB");
    info.imgIcon = QImage(8, 8, QImage::Format_RGB32);
    // A QImage made from a size and format has uninitialised pixels, so it is filled before use.
    info.imgIcon.fill(Qt::red);
    Heard shared, sent, user;
    EXPECT_TRUE(service()->sendShared(info, shared.block()));
    EXPECT_TRUE(service()->sendMessage(info, sent.block()));
    EXPECT_TRUE(service()->getUserInfoWithCallBackBlock(user.block()));
    // The three calls overlap, each with its own block, and no order among their answers is
    // assumed.
    ASSERT_TRUE(processEventsUntil([&] { return !shared.codes.isEmpty() && !sent.codes.isEmpty() && !user.codes.isEmpty(); }));
    EXPECT_EQ(shared.messages, QStringList{QStringLiteral("分享成功")});
    EXPECT_EQ(sent.messages, QStringList{QStringLiteral("分享成功")});
    EXPECT_EQ(sent.codes, QList<int>{0});
    EXPECT_EQ(user.extra, QLatin1String(QQRoutes::kNickname));

    // Keyed by kind, so the order in which the two posts arrived does not matter. A repeated kind
    // would replace the earlier entry, which means the size below counts kinds, not posts.
    QMap<QString, QJsonObject> entries;
    for (const QJsonValue& e : demoEntries())
        entries.insert(e["kind"].toString(), e.toObject());
    ASSERT_EQ(entries.size(), 2);
    // The same info gives two different posts. With a try-listen link the share's title gains a
    // suffix and its text is info.text, while the message keeps the plain title and shows the
    // singer's name as its text.
    EXPECT_EQ(entries["share"]["title"].toString(), QStringLiteral("晴天(点击这里进行试听)"));
    EXPECT_EQ(entries["share"]["text"].toString(), QStringLiteral("好歌"));
    EXPECT_EQ(entries["share"]["url"].toString(), info.tryListenUrl);
    EXPECT_EQ(entries["message"]["title"].toString(), QStringLiteral("晴天"));
    EXPECT_EQ(entries["message"]["text"].toString(), QStringLiteral("周"));
    EXPECT_EQ(entries["message"]["preview"].toInt(), 1);

    // A service made later restores the login.
    const QString openId = service()->client()->openId();
    // The open id was copied beforehand because the client holding it belongs to the service being
    // dropped.
    QQShareBLLInstance::reset();
    // Saved logins are read on the secret store's own thread, so the new service has to be waited
    // for before its state is checked.
    ASSERT_TRUE(restoredIn(*service()));
    EXPECT_TRUE(service()->isAuthValid());
    EXPECT_EQ(service()->client()->openId(), openId);
    EXPECT_EQ(service()->modelTitle(), QStringLiteral("QQ客户端"));
    // An operation this service does not offer throws, instead of returning false or answering the
    // block.
    EXPECT_THROW(service()->getMessageFromOtherAppWithSharedInfo(info), BaseShareBLL::ShareMethodMissing);
}

TEST_F(QQService, AFailedLoginAnswersWithItsCodeAndMessage)
{
    // This reply serves the one case below that comes back with a code. It is the fake service's
    // answer, since this test does not switch to the demo platform.
    fake.route("POST", "/qq/oauth2.0/token", FakeService::Reply::json(json(QQRoutes::refusal(100019, "bad code")), 400));
    // Separates the user's choice from a failure: access_denied, or a return with neither code nor
    // error, gives 2, while another error or a refused token gives 1. The platform's own "bad
    // code" text is not passed on; the block hears the general login message.
    const struct {
        const char* name;
        QString returnQuery; // null: the return never comes, the token address is dead
        int code;
        QString message;
    } cases[] = {
        {"refused", QStringLiteral("&error=access_denied"), 2, QStringLiteral("用户取消登录")},
        {"no code", QStringLiteral(""), 2, QStringLiteral("用户取消登录")},
        {"platform error", QStringLiteral("&error=server_error"), 1, QStringLiteral("登录失败")},
        {"token refused", QStringLiteral("&code=abc"), 1, QStringLiteral("登录失败")},
    };
    for (const auto& c : cases) {
        Heard heard;
        const QUrlQuery page = startLogin(heard);
        // The browser gets a normal page even when the login fails; the failure is told only to
        // the block.
        EXPECT_EQ(returnToClient(page, c.returnQuery), 200) << c.name;
        ASSERT_TRUE(processEventsUntil([&] { return !heard.codes.isEmpty(); })) << c.name;
        EXPECT_EQ(heard.codes, QList<int>{c.code}) << c.name;
        EXPECT_EQ(heard.messages, QStringList{c.message}) << c.name;
    }
    EXPECT_FALSE(service()->isAuthValid());

    // The token request finds no platform: no network.
    Heard unreachable;
    const QUrlQuery page = startLogin(unreachable);
    // The host is changed after the page has opened, so the login starts normally and only the
    // token request that follows the return meets the dead port.
    ConfigProtocol::writeConfig(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("qqHost"));
    returnToClient(page, QStringLiteral("&code=abc"));
    ASSERT_TRUE(processEventsUntil([&] { return !unreachable.codes.isEmpty(); }));
    EXPECT_EQ(unreachable.messages, QStringList{QStringLiteral("无网络连接，请设置网络")});

    // Without a connection the login ends at once, after the caller has its answer.
    environment->connected = false;
    Heard offline;
    EXPECT_TRUE(service()->loginWithCallBackBlock(offline.block()));
    // The event loop has not run since the call, so a code here would mean the block was called
    // from inside loginWithCallBackBlock. The true result above says only that the login was taken
    // on, not that it succeeded.
    EXPECT_TRUE(offline.codes.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !offline.codes.isEmpty(); }));
    EXPECT_EQ(offline.codes, QList<int>{1});
    EXPECT_EQ(offline.messages, QStringList{QStringLiteral("无网络连接，请设置网络")});
}

TEST_F(QQService, TheQQChannelAsksForTheQQClientFirst)
{
    QList<int> asked;
    // Stands in for the look-up of installed clients and notes each kind asked about. Kinds are
    // tried in order until one is found: with none present 0, 1 and 2 are asked, and with kind 1
    // present the asking stops after 0 and 1.
    QQMessageInterface::setInstalledTest([&](int kind) {
        asked << kind;
        return false;
    });
    // A local object rather than the shared instance, so the channel's rule applies to this object
    // alone.
    Channel1009 gated;
    Heard heard;
    EXPECT_FALSE(gated.loginWithCallBackBlock(heard.block()));
    EXPECT_EQ(asked, (QList<int>{0, 1, 2}));
    EXPECT_EQ(heard.codes, QList<int>{1});
    EXPECT_EQ(heard.messages, QStringList{QStringLiteral("请安装最新版的手机QQ")});
    // The refusal was heard inside the call, and the block must not stay registered, or a later
    // delivery under the login name would reach it again.
    EXPECT_TRUE(gated.getCallBackBlockWithName(QLatin1String(BaseShareBLL::kLogin)).isEmpty());
    EXPECT_TRUE(browser->opened().isEmpty());

    asked.clear();
    QQMessageInterface::setInstalledTest([&](int kind) {
        asked << kind;
        return kind == 1;
    });
    EXPECT_TRUE(gated.loginWithCallBackBlock(heard.block()));
    EXPECT_EQ(asked, (QList<int>{0, 1}));
    EXPECT_EQ(browser->opened().size(), 1);

    // Other channels never ask.
    asked.clear();
    // The hook from the step above is still installed, so an empty list shows that this login did
    // not consult it.
    EXPECT_TRUE(service()->loginWithCallBackBlock(heard.block()));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(QQService, AnAddShareSendsWhatItHasAndReportsRefusals)
{
    Heard notLoggedIn;
    SharedInfo info;
    // The ampersand and spaces test the escaping: sent raw, the ampersand would end the comment's
    // value after "c ".
    info.text = QStringLiteral("c & d");
    info.title = QStringLiteral("T");
    info.imgIconUrl = QStringLiteral("http://i/1.jpg");
    // Without a token both calls return false, and the share leaves no block behind under its
    // name.
    EXPECT_FALSE(service()->sendShared(info, notLoggedIn.block()));
    EXPECT_TRUE(service()->getCallBackBlockWithName(QLatin1String(BaseShareBLL::kSendContent)).isEmpty());
    EXPECT_FALSE(service()->getUserInfoWithCallBackBlock(notLoggedIn.block()));

    logInWithFakeToken();
    fake.route("POST", "/qq/share/add_share", FakeService::Reply::json(json(QQRoutes::refusal(100014, "token expired"))));
    // A second kind of failure: a body that is not JSON, so there is no platform message to pass
    // on and the reported text is built from the HTTP status.
    fake.route("GET", "/qq/user/get_user_info", FakeService::Reply::text("<html>", 502));
    Heard shared, user;
    // Both calls are made before the event loop runs. The refused share drops the token, and a
    // lookup started after that would be turned away like the one made before the login.
    EXPECT_TRUE(service()->sendShared(info, shared.block()));
    EXPECT_TRUE(service()->getUserInfoWithCallBackBlock(user.block()));
    ASSERT_TRUE(processEventsUntil([&] { return !shared.codes.isEmpty() && !user.codes.isEmpty(); }));
    EXPECT_EQ(shared.codes, QList<int>{1});
    // The refusal carries the platform's message; the refused token is forgotten.
    EXPECT_EQ(shared.messages, QStringList{QStringLiteral("token expired")});
    EXPECT_FALSE(service()->isAuthValid());
    EXPECT_EQ(user.codes, QList<int>{1});
    EXPECT_EQ(user.messages, QStringList{QStringLiteral("HTTP 502: no JSON answer")});

    const FakeService::Request share = fake.requestsTo("/qq/share/add_share").constFirst();
    EXPECT_EQ(share.query.value("title"), QStringLiteral("T")) << "no link, the plain title";
    EXPECT_FALSE(share.query.contains("url"));
    EXPECT_EQ(share.query.value("comment"), QStringLiteral("c & d"));
    EXPECT_EQ(share.query.value("images"), QStringLiteral("http://i/1.jpg"));
    EXPECT_EQ(share.headers.value("authorization"), QStringLiteral("Bearer tok"));
    const FakeService::Request asked = fake.requestsTo("/qq/user/get_user_info").constFirst();
    EXPECT_FALSE(asked.target.contains("tok")) << "the token stays out of addresses";
}

TEST_F(QQService, AMessageAnswersAtOnceOrThroughTheReturnAddress)
{
    // Replies and the outcomes they must give. Result "-4" counts as a cancel with a fixed text in
    // place of the platform's "x"; "-3" is a failure that keeps the platform's words; a reply that
    // is not JSON is a failure with an empty message.
    const struct {
        const char* name;
        FakeService::Reply reply;
        int code;
        QString message;
    } answers[] = {
        {"sent", FakeService::Reply::json(json(QQRoutes::messageReply("0", ""))), 0, QStringLiteral("分享成功")},
        {"cancelled", FakeService::Reply::json(json(QQRoutes::messageReply("-4", "x"))), 2, QStringLiteral("用户取消分享")},
        {"refused", FakeService::Reply::json(json(QQRoutes::messageReply("-3", "a & b"))), 1, QStringLiteral("a & b")},
        {"no answer", FakeService::Reply::text("oops", 500), 1, QString()},
    };
    SharedInfo info;
    info.title = QStringLiteral("晴天");
    for (const auto& a : answers) {
        fake.route("POST", "/qq/message/send", a.reply);
        Heard heard;
        EXPECT_TRUE(service()->sendMessage(info, heard.block())) << a.name;
        // Each pass waits for its answer before the route is replaced, so a reply cannot be
        // matched with the wrong row.
        ASSERT_TRUE(processEventsUntil([&] { return !heard.codes.isEmpty(); })) << a.name;
        EXPECT_EQ(heard.codes, QList<int>{a.code}) << a.name;
        EXPECT_EQ(heard.messages.value(0), a.message) << a.name;
    }
    const FakeService::Request sent = fake.requestsTo("/qq/message/send").constFirst();
    EXPECT_EQ(sent.query.value("url"), QQShareBLL::defaultLink()) << "no try-listen link, the web site";
    EXPECT_TRUE(sent.query.value("preview").isEmpty());

    // Refused at once: the block hears before the call returns and stays unregistered.
    QQMessageInterface::setInstalledTest([](int) { return false; });
    Heard notInstalled;
    EXPECT_FALSE(service()->sendMessage(info, notInstalled.block()));
    EXPECT_EQ(notInstalled.messages, QStringList{QStringLiteral("请安装最新版的手机QQ")});
    // The client counts as installed again, so the next refusal can only come from the missing
    // title.
    QQMessageInterface::setInstalledTest({});
    Heard invalid;
    info.title.clear();
    EXPECT_FALSE(service()->sendMessage(info, invalid.block()));
    EXPECT_EQ(invalid.codes, QList<int>{1});
    EXPECT_EQ(invalid.messages, QStringList{QStringLiteral("发送参数错误")});
    EXPECT_TRUE(service()->getCallBackBlockWithName(QLatin1String(BaseShareBLL::kSendImageMessage)).isEmpty());

    // Codes 4 and 5 share one text, and a code without a text of its own, such as 99, gives an
    // empty string.
    const struct {
        int code;
        QString message;
    } table[] = {{2, QStringLiteral("API接口不支持")}, {4, QStringLiteral("发送参数错误")}, {5, QStringLiteral("发送参数错误")},
                 {6, QStringLiteral("App未注册")},     {-1, QStringLiteral("发送失败")},     {99, QStringLiteral("")}};
    for (const auto& t : table)
        EXPECT_EQ(QQShareBLL::sendResultMessage(t.code), t.message) << t.code;

    // Return addresses: only QQ's are taken, and only answers to a message are delivered.
    Heard late;
    // Registers a block by hand, as a message awaiting its answer would, so the return path is
    // tested without sending anything.
    service()->addCallBackBlock(late.block(), QLatin1String(BaseShareBLL::kSendImageMessage));
    EXPECT_FALSE(service()->handleOpenURL(QUrl(QStringLiteral("other://response_from_qq?kind=2&result=0"))));
    // The result says whether the address was QQ's, not whether a block heard: kind 1 is accepted
    // yet delivers nothing, while kind 2 delivers its result, with -4 becoming code 2 within the
    // call.
    EXPECT_TRUE(service()->handleOpenURL(QUrl(QStringLiteral("qq738062://response_from_qq?kind=1&result=0"))));
    EXPECT_TRUE(late.codes.isEmpty());
    EXPECT_TRUE(service()->handleOpenURL(QUrl(QStringLiteral("qq738062://response_from_qq?kind=2&result=-4"))));
    EXPECT_EQ(late.codes, QList<int>{2});
}
