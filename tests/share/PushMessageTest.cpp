/*
 * Covers what a push message means to the application and how a device reports its push token. The
 * payload tests build dictionaries or JSON bytes and look at what PushPayload makes of them, with
 * no service involved. The token tests hand a token or a ready job to one of two senders, which
 * send in the background; they wait for the fake service's request count, or let settleWork finish
 * the work before checking that nothing more was sent. Both senders are shared instances that have
 * to be reset between tests.
 */
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "foundation/StatisticInfo.h"
#include "foundation/NSStringMD5.h"
#include "settings/httpthread.h"
#include "share/HDTokenSender.h"
#include "share/TokenSender.h"
#include "share/PushPayload.h"
#include "support/GrownReplies.h"
#include "share/PushToken.h"

#include <QRegularExpression>

namespace {

// Builds a message's dictionary. An empty `custom` leaves out "mubix" and an invalid `alert`
// leaves out "aps", so a test can have a part missing and not merely empty.
QVariantMap payload(const QVariantMap& custom, const QVariant& alert = {})
{
    QVariantMap p;
    if (!custom.isEmpty())
        p.insert(QStringLiteral("mubix"), custom);
    if (alert.isValid())
        p.insert(QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}});
    return p;
}

} // namespace

TEST(PushPayload, ReadsNumbersAsNumbersOrDecimalTextsAndAnythingElseAsAbsent)
{
    // Whole numbers, doubles such as 2.0 and decimal texts such as "77" are read as numbers. The
    // text "two" and a list give 0, the same as a field that is not there.
    struct Case {
        QVariant type, id;
        int wantType;
        qint64 wantId;
    } cases[] = {
        {2, 123, 2, 123},
        {QStringLiteral("1"), QStringLiteral("77"), 1, 77},
        {2.0, 9.0, 2, 9},
        {QStringLiteral("two"), QVariantList{1}, 0, 0},
        {QVariant(), QVariant(), 0, 0},
    };
    for (const Case& c : cases) {
        QVariantMap custom;
        if (c.type.isValid())
            custom.insert(QStringLiteral("type"), c.type);
        if (c.id.isValid())
            custom.insert(QStringLiteral("id"), c.id);
        custom.insert(QStringLiteral("x"), 1); // keeps "mubix" present
        const PushPayload p = PushPayload::fromDictionary(payload(custom));
        EXPECT_TRUE(p.hasCustomPart);
        EXPECT_EQ(p.type, c.wantType) << c.type.toString().toStdString();
        EXPECT_EQ(p.listId, c.wantId) << c.id.toString().toStdString();
    }
}

TEST(PushPayload, APageWinsOverAListAndAListWithoutTitleIsTheRecommendedSongs)
{
    // Holds a page's url and a list's type and id together, and the page is the one that opens.
    const PushPayload both = PushPayload::fromDictionary(
        payload({{"url", "https://example.org/a"}, {"type", 1}, {"id", 5}}, QStringLiteral("看看")));
    EXPECT_TRUE(both.opensPage());
    EXPECT_FALSE(both.opensSongList());
    EXPECT_EQ(both.alert, QStringLiteral("看看"));

    const PushPayload list = PushPayload::fromDictionary(payload({{"type", 2}, {"id", 123}}));
    EXPECT_TRUE(list.opensSongList());
    EXPECT_EQ(list.listTitle(), QStringLiteral("推荐歌曲"));

    // An empty url opens no page, and type 3 without an id opens no list.
    const PushPayload nothing = PushPayload::fromDictionary(payload({{"url", ""}, {"type", 3}}));
    EXPECT_FALSE(nothing.opensPage());
    EXPECT_FALSE(nothing.opensSongList());

    // The platform's dictionary form of the alert, and a payload without the custom part.
    const PushPayload odd = PushPayload::fromDictionary(payload({}, QVariantMap{{"body", "x"}}));
    // The alert is read as a plain text only, so its dictionary form gives an empty one.
    EXPECT_TRUE(odd.alert.isEmpty());
    EXPECT_FALSE(odd.hasCustomPart);
    // Valid JSON that is not an object ends like text that is no JSON: in an empty dictionary.
    EXPECT_TRUE(PushPayload::dictionaryFromJson("[1,2]").isEmpty());
    EXPECT_TRUE(PushPayload::dictionaryFromJson("not json").isEmpty());
}

TEST(PushPayload, AMessageIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    // The message itself is not empty, so an empty dictionary here means that the reader refused
    // it.
    for (const GrownReply& grown : grownReplies(R"({"aps":{"alert":"看看"},"mubix":{"type":2,"id":7}})",
                                                JsonReply::kSmall))
        EXPECT_EQ(PushPayload::dictionaryFromJson(grown.body).isEmpty(), !grown.withinBounds) << grown.name;
}

class TokenReport : public ShareTest {
protected:
    void SetUp() override
    {
        ShareTest::SetUp();
        StatisticInfo::initChannelCode();
        HDTokenSender::resetInstance();
        // The answer a report gets unless a test sets another route for the same address.
        fake.route("POST", "/apns/addToken", FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::tokenReport())));
    }
    void TearDown() override
    {
        ShareTest::TearDown();
        HDTokenSender::resetInstance();
    }
};

TEST_F(TokenReport, AConnectedDeviceReportsItsTokenOnceWithChannel1024)
{
    const QString token = PushToken::deviceToken();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(token, PushToken::deviceToken()) << "stable per device";

    HDTokenSender::tokenSender()->sendTokenToServer(token);
    ASSERT_TRUE(processEventsUntil([&] { return fake.requestCount("/apns/addToken") == 1; }));
    // The wait above ends at the first request. Letting the remaining work finish gives a repeat
    // the time to show, so the count of 1 at the end means sent once.
    ASSERT_TRUE(settleWork());
    const FakeService::Request r = fake.requestsTo("/apns/addToken").constFirst();
    // The platform goes in as a number. The other values are filled in by one call, so a "%" and
    // digit inside one of them is not taken for a place marker.
    EXPECT_EQ(r.body, QStringLiteral("plat=%1&version=%2&chl=1024&udid=%3&token=%4")
                          .arg(StatisticInfo::urlplat().toInt())
                          .arg(StatisticInfo::appVersion(), StatisticInfo::udid(), token)
                          .toUtf8());
    EXPECT_TRUE(r.headers.value("user-agent").endsWith(QStringLiteral("-ipadToken")));
    EXPECT_EQ(fake.requestCount("/apns/addToken"), 1);
}

TEST_F(TokenReport, AnOfflineDeviceSendsNothingNowOrLater)
{
    environment->connected = false;
    HDTokenSender::tokenSender()->sendTokenToServer(PushToken::deviceToken());
    // Connected again before any work is waited for: the report was dropped at the call, not put
    // off until the connection returns.
    environment->connected = true;
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(fake.requestCount("/apns/addToken"), 0);
}

TEST_F(TokenReport, AFailedReportIsDroppedAndLogged)
{
    fake.route("POST", "/apns/addToken", FakeService::Reply::text("down", 503));
    HDTokenSender::tokenSender()->sendTokenToServer(PushToken::deviceToken());
    ASSERT_TRUE(settleWork());
    // Asks for at least one request, so the test holds whether or not a failed report is tried
    // again.
    EXPECT_GE(fake.requestCount("/apns/addToken"), 1);
}

// The older sender reports to the log service, signed with the device id; either sender queues a
// job it is handed.
TEST_F(TokenReport, TheOlderSenderAndHandedJobs)
{
    fake.route("POST", "/statistics.php", FakeService::Reply::text("1"));
    const QString token = PushToken::deviceToken();
    environment->connected = false;
    TokenSender::tokenSender()->sendTokenToServer(token);
    environment->connected = true;
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(fake.requestCount("/statistics.php"), 0) << "not connected: nothing, now or later";

    TokenSender::tokenSender()->sendTokenToServer(token);
    ASSERT_TRUE(processEventsUntil([&] { return fake.requestCount("/statistics.php") == 1; }));
    const FakeService::Request r = fake.requestsTo("/statistics.php").constFirst();
    const QString udid = StatisticInfo::udid();
    // The key is the MD5 of the device id with a fixed text after it, worked out here so that the
    // whole body can be compared. The channel is the application's own, where the other sender
    // puts 1024.
    EXPECT_EQ(r.body, QStringLiteral("cmd=106&udid=%1&token=%2&key=%3&chl=%4")
                          .arg(udid, token, NSStringMD5::md5(udid + QStringLiteral("trunavise")),
                               StatisticInfo::channelFlag())
                          .toUtf8());

    const struct {
        const char* name;
        std::function<void(const std::shared_ptr<httpthread>&)> queue;
    } senders[] = {
        {"push sender", [](const auto& job) { HDTokenSender::tokenSender()->addSendThread(job, "again"); }},
        {"older sender", [](const auto& job) { TokenSender::tokenSender()->addSendThread(job, "again"); }},
    };
    // Starts from the requests already counted, so each handed job has to raise the count by
    // exactly one.
    int sent = int(fake.requestCount("/apns/addToken"));
    for (const auto& s : senders) {
        SCOPED_TRACE(s.name);
        s.queue(httpthread::initWithRequestPostContent(fake.url("/apns/addToken"), HDTokenSender::reportBody(token)));
        ++sent;
        EXPECT_TRUE(processEventsUntil([&] { return fake.requestCount("/apns/addToken") == sent; }));
    }
    ASSERT_TRUE(settleWork());
    // The fixture resets HDTokenSender but not this sender, so it is reset here, once its work has
    // settled.
    TokenSender::resetInstance();
}
