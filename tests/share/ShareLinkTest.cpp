/*
 * Checks how the length of a microblog post is counted and how a song's share link is requested.
 * The ShareLink fixture holds a fetcher whose callback appends to a list, and the fake service
 * supplies the answers. A fetch is asynchronous and a failed one never calls back, so the tests
 * wait on the fetcher's request count and then let work settle before they take an empty list as
 * failure.
 */
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "foundation/NSStringMD5.h"
#include "share/ShareLinkFetcher.h"
#include "support/GrownReplies.h"
#include "support/LogCapture.h"
#include "share/WeiboTextCount.h"

// The bytes are summed first and halved once. "abc" is 3 bytes, so 1.5 becomes 2 and leaves 128;
// 131 two-byte characters count 131 and leave -1.
TEST(WeiboTextCount, HalvesTheGb18030BytesRoundingUpOnce)
{
    struct Case {
        QString text;
        int left;
    } cases[] = {
        {QString(), 130},
        {QStringLiteral("abc"), 128},
        {QString(131, QChar(0x4e2d)), -1},
        {QString(130, QChar(0x4e2d)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeiboTextCount::kDefaultLimit - WeiboTextCount::count(c.text), c.left) << c.text.size();
    // A link lowers the limit only once it is long: 280 characters still leave 130, while 300
    // leave 120.
    EXPECT_EQ(WeiboTextCount::limitForLink(QString(20, QLatin1Char('a'))), 130);
    EXPECT_EQ(WeiboTextCount::limitForLink(QString(280, QLatin1Char('a'))), 130);
    EXPECT_EQ(WeiboTextCount::limitForLink(QString(300, QLatin1Char('a'))), 120);
}

class ShareLink : public ShareTest {
protected:
    QStringList links;
    // Declared after the list its callback writes to, so the fixture lets go of the fetcher before
    // the list is destroyed.
    std::shared_ptr<ShareLinkFetcher> fetcher = ShareLinkFetcher::create([this](const QString& l) { links << l; });
};

TEST_F(ShareLink, AsksWithTheSaltedDigestAndTheEscapedTitle)
{
    fake.route("GET", "/clientshare/app/",
               FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::shareLinkReply("http://s/1"))));
    fetcher->fetch(QStringLiteral("晴天 - 周"), QStringLiteral("ABCDEF"));
    ASSERT_TRUE(processEventsUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{QStringLiteral("http://s/1")});
    const FakeService::Request r = fake.requestsTo("/clientshare/app/").constFirst();
    EXPECT_EQ(r.query.value("cmid"), QStringLiteral("1"));
    // The salt follows the hash in the digested text.
    EXPECT_EQ(r.query.value("md5"), NSStringMD5::md5(QStringLiteral("ABCDEFtvbrosalimque")));
    EXPECT_EQ(r.query.value("filename"), QStringLiteral("晴天 - 周"));
    // The raw query is checked because decoding would hide the form sent: UTF-8 bytes in
    // upper-case hex, and a space as %20, not as a plus sign.
    EXPECT_TRUE(r.rawQuery().contains("filename=%E6%99%B4%E5%A4%A9%20-%20%E5%91%A8"));
    EXPECT_EQ(r.query.value("hash"), QStringLiteral("ABCDEF"));
    EXPECT_EQ(r.query.value("chl"), QStringLiteral("sina"));
    EXPECT_TRUE(r.headers.value("user-agent").endsWith(QStringLiteral("-Share")));
}

// The answer is read up to each bound its reader takes; one step past any is as unusable as any
// other answer, and one past the bytes stops its transfer there.
TEST_F(ShareLink, AnAnswerIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    const QByteArray reply = QByteArray::fromStdString(ShareRoutes::shareLinkReply("http://s/1"));
    for (const GrownReply& grown : grownReplies(reply, JsonReply::kSmall)) {
        SCOPED_TRACE(grown.name);
        links.clear();
        fake.clearLog();
        fake.route("GET", "/clientshare/app/", FakeService::Reply::json(grown.body));
        LogCapture log("mubix.settings");
        fetcher->fetch(QStringLiteral("t"), QStringLiteral("h"));
        // A usable answer ends the fetch at one request; an unusable one is asked for again until
        // three have been made.
        const int requests = grown.withinBounds ? 1 : 3;
        ASSERT_TRUE(processEventsUntil([&] { return !links.isEmpty() || fetcher->requestsMade() == requests; }));
        // The last request may be made before its answer has been handled, so a late link gets its
        // chance to show up here.
        ASSERT_TRUE(settleWork());
        EXPECT_EQ(links, grown.withinBounds ? QStringList{QStringLiteral("http://s/1")} : QStringList());
        EXPECT_EQ(!log.linesWith({QStringLiteral("failed: reply too large")}).isEmpty(), grown.pastBytes);
    }
}

TEST_F(ShareLink, UnusableAnswersAreAskedAgainUpToThreeTimes)
{
    // Three ways to be unusable: not JSON at all, a status of 0, and a good status whose data is a
    // number instead of a string.
    for (const FakeService::Reply& reply : {FakeService::Reply::text("<html>"),
                                            FakeService::Reply::json(R"({"status":0,"data":"x"})"),
                                            FakeService::Reply::json(R"({"status":1,"data":7})")}) {
        fake.clearLog();
        fake.route("GET", "/clientshare/app/", reply);
        fetcher->fetch(QStringLiteral("t"), QStringLiteral("h"));
        ASSERT_TRUE(processEventsUntil([&] { return fetcher->requestsMade() == 3; }));
        // After settling, a count of exactly 3 also rules out a fourth attempt.
        ASSERT_TRUE(settleWork());
        EXPECT_EQ(fake.requestCount("/clientshare/app/"), 3);
        EXPECT_TRUE(links.isEmpty());
    }
}
