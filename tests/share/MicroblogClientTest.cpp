/*
 * Takes the microblog wrapper through login, saving, restoring and posting. Some tests run against
 * the demo service, which plays the platform with its login pages and posts; others set a single
 * route of the fake service to read the raw request or choose the answer. A login opens an address
 * in the recorded browser, the test browses on from it, and the return reaches a Listener as an
 * event. The wrapper is one shared instance: dropping it in the middle of a test stands for a
 * restart, after which the login has to come from the store.
 */
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "share/ShareAuthStore.h"
#include "support/SavedShareLogin.h"
#include "share/SinaWeibo_MUBIX.h"
#include "support/GrownReplies.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Hears the wrapper's login events and a request's result.
class Listener : public SinaWeiboDelegate, public SinaWeiboRequestDelegate {
public:
    QStringList events;
    QVariantMap result;
    QString error;
    // Set by either outcome, so a wait on it also ends when the request fails; `result` and
    // `error` then tell which it was.
    bool answered = false;

    void sinaweiboDidLogIn(SinaWeibo*) override { events << QStringLiteral("in"); }
    void sinaweiboLogInDidCancel(SinaWeibo*) override { events << QStringLiteral("cancel"); }
    void sinaweiboLogInDidFailWithError(SinaWeibo*, const QString&) override { events << QStringLiteral("fail"); }
    void requestDidFinishLoadingWithResult(SinaWeiboRequest*, const QVariantMap& r) override
    {
        result = r;
        answered = true;
    }
    void requestDidFailWithError(SinaWeiboRequest*, const QString& e) override
    {
        error = e;
        answered = true;
    }
};

} // namespace

class MicroblogClient : public ShareTest {
protected:
    void SetUp() override
    {
        ShareTest::SetUp();
        // Drops a wrapper left by an earlier test, whose login would otherwise show up in this
        // one.
        SinaWeibo_MUBIX::resetInstance();
    }
    void TearDown() override
    {
        // Goes before the base TearDown, the reverse of SetUp, so the wrapper is gone before the
        // fixture it worked in.
        SinaWeibo_MUBIX::resetInstance();
        ShareTest::TearDown();
    }
    // Asked for at each use and not kept, because resetInstance puts another instance in its
    // place.
    std::shared_ptr<SinaWeibo_MUBIX> weibo() { return SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX(); }

    // Starts the login and plays the user approving it in the browser.
    void logInThroughBrowser(Listener& listener)
    {
        weibo()->AddSinaWeiboDelegate(&listener);
        weibo()->sinaWeibo()->logIn();
        // No events are processed between logIn and this check, so the address has to be opened
        // within logIn itself. The count of one also means that a test can use this helper once.
        ASSERT_EQ(browser->opened().size(), 1);
        const QString authorize = browser->opened().constLast();
        ASSERT_TRUE(authorize.startsWith(demoBase + QStringLiteral("/weibo/oauth2/authorize?")));
        const QUrlQuery q{QUrl(authorize)};
        EXPECT_EQ(q.queryItemValue(QStringLiteral("client_id")), QStringLiteral("5907216453"));
        // The redirect address goes into another query, so it is taken still encoded; decoded, a
        // separator in it could split that query.
        const QString approve = demoBase + QStringLiteral("/weibo/oauth2/approve?redirect_uri=") +
                                q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) +
                                QStringLiteral("&state=") + q.queryItemValue(QStringLiteral("state"));
        EXPECT_EQ(browse(approve), 200);
        // The return is handled on this thread's event loop, so the page's 200 can come before the
        // listener hears of the login.
        ASSERT_TRUE(processEventsUntil([&] { return !listener.events.isEmpty(); }));
    }
    // Reads the posts back from the demo service with a separate HTTP client, so the check does
    // not lean on the code under test. No answer gives an empty array, which fails the caller's
    // size check.
    QJsonArray posts()
    {
        httplib::Client client("127.0.0.1", QUrl(demoBase).port());
        auto res = client.Get("/weibo/posts.json");
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("statuses").toArray()
                   : QJsonArray();
    }
};

TEST_F(MicroblogClient, ALoginInTheBrowserIsSavedWithTheTokensInTheSecretStoreOnly)
{
    useDemoService();
    Listener listener;
    logInThroughBrowser(listener);
    EXPECT_EQ(listener.events, QStringList{QStringLiteral("in")});
    SinaWeibo* client = weibo()->sinaWeibo();
    EXPECT_TRUE(client->isAuthValid());
    EXPECT_EQ(client->userID(), QLatin1String(ShareRoutes::kUserId));

    const ShareAuthStore store{QLatin1String(SinaWeibo_MUBIX::kAuthKey)};
    EXPECT_EQ(store.savedKeys(),
              (QStringList{"AccessTokenKey", "ExpirationDateKey", "UserIDKey", "refresh_token"}));
    ASSERT_TRUE(ConfigProtocol::flushWrites(std::chrono::seconds(30))); // the settings file is in place
    QFile settings(ConfigProtocol::GetConfigPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(client->accessToken().toUtf8())) << "no token in the settings file";

    // The next start restores the login.
    const QString token = client->accessToken();
    // `client` came from the instance dropped here and is not used past this line; the token was
    // copied out beforehand for the comparison.
    SinaWeibo_MUBIX::resetInstance();
    ASSERT_TRUE(restoredIn(*weibo()));
    EXPECT_EQ(weibo()->sinaWeibo()->accessToken(), token);
    EXPECT_TRUE(weibo()->sinaWeibo()->isAuthValid());
    weibo()->RemoveSinaWeiboDelegate(&listener);
}

TEST_F(MicroblogClient, AReturnWithAnotherStateIsRefusedAndTheLoginWaitsOn)
{
    useDemoService();
    Listener listener;
    weibo()->AddSinaWeiboDelegate(&listener);
    weibo()->sinaWeibo()->logIn();
    const QUrlQuery q{QUrl(browser->opened().constLast())};
    // Decoded in full, because here the address is used as a URL of its own, with a host and a
    // port.
    const QUrl redirect(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(browse(redirect.toString() + QStringLiteral("?code=forged&state=guess")), 400);
    // The right state, sent to a name of another site that leads to 127.0.0.1, is no return.
    const QString denial =
        redirect.toString() + QStringLiteral("?error=access_denied&state=") + q.queryItemValue(QStringLiteral("state"));
    // The request still goes to the local server, but its Host names another site; the same denial
    // under the server's own host is accepted further down.
    EXPECT_EQ(browseFollowingRedirects(denial, 10000, "rebound.example:" + std::to_string(redirect.port())), 400);
    EXPECT_TRUE(listener.events.isEmpty());
    EXPECT_FALSE(weibo()->sinaWeibo()->isLoggedIn());
    // A denial with the right state cancels.
    EXPECT_EQ(browse(denial), 200);
    ASSERT_TRUE(processEventsUntil([&] { return !listener.events.isEmpty(); }));
    EXPECT_EQ(listener.events, QStringList{QStringLiteral("cancel")});
    EXPECT_TRUE(ShareAuthStore(QLatin1String(SinaWeibo_MUBIX::kAuthKey)).savedKeys().isEmpty());
    // The listener lives on this test's stack while the wrapper lasts until TearDown, so it is
    // taken out before it goes out of scope.
    weibo()->RemoveSinaWeiboDelegate(&listener);
}

TEST_F(MicroblogClient, PostsTextAloneOrWithAPictureAndAnExpiredTokenIsRefused)
{
    useDemoService();
    Listener login;
    logInThroughBrowser(login);
    weibo()->RemoveSinaWeiboDelegate(&login);

    Listener text;
    // The space, "&" and "#" would break a form body if sent as they are; the text read back below
    // shows that they arrive whole. An empty image means a post without a picture.
    weibo()->sendWeiBoWithText(QStringLiteral("听歌 a&b #1"), QImage(), &text);
    ASSERT_TRUE(processEventsUntil([&] { return text.answered; }));
    // A result without an error_code also reads as 0, so the proof that the post was made is the
    // list read back below.
    EXPECT_EQ(text.result.value("error_code").toInt(), 0);
    QImage cover(40, 40, QImage::Format_RGB32);
    cover.fill(Qt::red);
    Listener picture;
    weibo()->sendWeiBoWithText(QStringLiteral("带图"), cover, &picture);
    ASSERT_TRUE(processEventsUntil([&] { return picture.answered; }));
    EXPECT_EQ(picture.result.value("error_code").toInt(), 0);
    const QJsonArray shown = posts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]["text"].toString(), QStringLiteral("听歌 a&b #1"));
    EXPECT_EQ(shown[0]["picture"].toInt(), 0);
    EXPECT_EQ(shown[1]["text"].toString(), QStringLiteral("带图"));
    EXPECT_EQ(shown[1]["picture"].toInt(), 1);

    weibo()->sinaWeibo()->setAccessToken(QStringLiteral("2.00expired"));
    Listener refused;
    weibo()->sendWeiBoWithText(QStringLiteral("x"), QImage(), &refused);
    ASSERT_TRUE(processEventsUntil([&] { return refused.answered; }));
    // The platform's refusal arrives as a result with an error_code, not through
    // requestDidFailWithError.
    EXPECT_EQ(refused.result.value("error_code").toInt(), 21332);
    // The refused token is forgotten, here and in the saved login: the next share logs in again.
    EXPECT_FALSE(weibo()->sinaWeibo()->isLoggedIn());
    EXPECT_FALSE(weibo()->sinaWeibo()->isAuthValid());
    EXPECT_FALSE(savedShareLogin(ShareAuthStore(QLatin1String(SinaWeibo_MUBIX::kAuthKey))));
}

TEST_F(MicroblogClient, TheStatusGoesEscapedAndTheTokenOnlyInTheHeader)
{
    fake.route("POST", "/weibo/2/statuses/update.json",
               FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::statusReply(1, "x"))));
    // A token set by hand is enough for a post to be sent, so no login is played here.
    weibo()->sinaWeibo()->setAccessToken(QStringLiteral("2.00secret"));
    Listener listener;
    weibo()->sendWeiBoWithText(QStringLiteral("a b&c.1~é"), QImage(), &listener);
    ASSERT_TRUE(processEventsUntil([&] { return listener.answered; }));
    const FakeService::Request r = fake.requestsTo("/weibo/2/statuses/update.json").constFirst();
    // The space becomes %20 and not "+", "&" becomes %26, "é" becomes its two UTF-8 bytes %C3%A9,
    // while "." and "~" stay as they are.
    EXPECT_TRUE(r.body.contains("status=a%20b%26c.1~%C3%A9")) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("visible=0"));
    EXPECT_FALSE(r.body.contains("secret"));
    EXPECT_EQ(r.headers.value("authorization"), QStringLiteral("OAuth2 2.00secret"));
}

// The platform's answer is read up to each bound its reader takes and fails the request one step
// past any.
TEST_F(MicroblogClient, AnAnswerIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    const QByteArray reply = QByteArray::fromStdString(ShareRoutes::statusReply(1, "x"));
    weibo()->sinaWeibo()->setAccessToken(QStringLiteral("2.00secret"));
    for (const GrownReply& grown : grownReplies(reply, JsonReply::kSmall)) {
        SCOPED_TRACE(grown.name);
        fake.route("POST", "/weibo/2/statuses/update.json", FakeService::Reply::json(grown.body));
        // A new listener for each round: `answered` left true by the round before would end the
        // wait at once.
        Listener listener;
        weibo()->sendWeiBoWithText(QStringLiteral("x"), QImage(), &listener);
        ASSERT_TRUE(processEventsUntil([&] { return listener.answered; }));
        EXPECT_EQ(listener.result.value(QStringLiteral("text")).toString(),
                  grown.withinBounds ? QStringLiteral("x") : QString());
        EXPECT_EQ(listener.error.isEmpty(), grown.withinBounds);
    }
}

TEST_F(MicroblogClient, ARecordMissingAFieldRestoresNoLoginAndListenersHearOnce)
{
    struct Case {
        ShareAuthStore::Login login;
        // The keys expected in the store. An empty field gets none, and an empty user id keeps the
        // refresh token out too: the second case has "r" but leaves just the token and the expiry.
        QStringList keys;
        bool restored;
    } cases[] = {
        {{"tok", QDateTime::currentDateTimeUtc().addDays(1), "42", ""},
         {"AccessTokenKey", "ExpirationDateKey", "UserIDKey"},
         true},
        {{"tok", QDateTime::currentDateTimeUtc().addDays(1), "", "r"}, {"AccessTokenKey", "ExpirationDateKey"}, false},
    };
    const ShareAuthStore store{QLatin1String(SinaWeibo_MUBIX::kAuthKey)};
    for (const Case& c : cases) {
        // The second save lands on the first case's record, so the keys below also show that its
        // UserIDKey was removed.
        store.save(c.login);
        EXPECT_EQ(store.savedKeys(), c.keys);
        SinaWeibo_MUBIX::resetInstance();
        ASSERT_TRUE(restoredIn(*weibo()));
        EXPECT_EQ(weibo()->sinaWeibo()->isLoggedIn(), c.restored);
    }

    Listener twice;
    weibo()->AddSinaWeiboDelegate(&twice);
    weibo()->AddSinaWeiboDelegate(&twice);
    // The same listener added twice counts once, so the one failure below gives one event and a
    // single removal leaves none.
    EXPECT_EQ(weibo()->listenerCount(), 1);
    weibo()->sinaweiboLogInDidFailWithError(weibo()->sinaWeibo(), QStringLiteral("x"));
    EXPECT_EQ(twice.events, QStringList{QStringLiteral("fail")});
    EXPECT_EQ(store.savedKeys(), cases[1].keys) << "a failed login leaves the saved record";
    weibo()->RemoveSinaWeiboDelegate(&twice);
    EXPECT_EQ(weibo()->listenerCount(), 0);
}
