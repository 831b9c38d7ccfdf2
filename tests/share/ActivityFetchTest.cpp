/*
 * Checks how an activity reply is read, first from bytes alone, then through the blocking fetch
 * against a fake service. The parser test hands bytes to TokenData and looks at the record. The
 * fetch tests set a route first, run getActivityInfo on a worker through offMain, and bring its
 * record, or the reason and code of its exception, back to the test's thread to compare.
 */
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "foundation/StatisticInfo.h"
#include "settings/BaseException.h"
#include "settings/HttpException.h"
#include "share/SearchActivityBLL.h"
#include "share/SearchActivityProtocol.h"
#include "support/OffMain.h"

#include <chrono>
#include <future>

namespace {

const QByteArray kTwo = R"({"status":1,"error":"","data":{"info":[
    {"type":1,"title":"一","url":"http://a/1","imgurl":"http://a/1.png"},
    {"type":3,"title":"二","url":"http://a/2","imgurl":"http://a/2.png"}]}})";

} // namespace

TEST(ActivityReply, TheRecordDescribesTheLastElementAndAnyUrlMeansAnActivity)
{
    auto two = SearchActivityProtocol::TokenData(kTwo);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->status, 1);
    EXPECT_EQ(two->type, 3);
    EXPECT_EQ(two->title, QStringLiteral("二"));
    EXPECT_EQ(two->url, QStringLiteral("http://a/2"));
    EXPECT_EQ(two->imgurl, QStringLiteral("http://a/2.png"));
    EXPECT_TRUE(two->hasActivity);

    // The last element has no url, so the record's url is empty, yet the first element's url is
    // enough to set hasActivity.
    auto lastWithout = SearchActivityProtocol::TokenData(
        R"({"status":1,"data":{"info":[{"title":"一","url":"http://a/1"},{"title":"二"}]}})");
    ASSERT_TRUE(lastWithout);
    EXPECT_TRUE(lastWithout->url.isEmpty());
    EXPECT_TRUE(lastWithout->hasActivity);

    // An empty list under status 1 still gives a record; bytes that are no JSON, as below, give
    // none.
    auto empty = SearchActivityProtocol::TokenData(R"({"status":1,"data":{"info":[]}})");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->hasActivity);
    EXPECT_TRUE(empty->url.isEmpty());

    EXPECT_FALSE(SearchActivityProtocol::TokenData(QByteArray()));
    EXPECT_FALSE(SearchActivityProtocol::TokenData("<html>"));
}

// The fetch blocks, so it runs off the main thread as its callers run it.
using ActivityFetch = ShareTest;

TEST_F(ActivityFetch, AsksTheFixedAddressWithTheClientIdentity)
{
    StatisticInfo::initChannelCode();
    fake.route("GET", "/api/v3/activity/index",
               FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::activityReply("http://h/p.html"))));
    const auto info = offMain([] { return std::shared_ptr<SearchActivityInfo>(SearchActivityBLL().getActivityInfo()); });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, QStringLiteral("http://h/p.html"));
    EXPECT_EQ(info->title, QStringLiteral("活动广场"));
    const FakeService::Request r = fake.requestsTo("/api/v3/activity/index").constFirst();
    EXPECT_EQ(r.query.value("plat"), StatisticInfo::urlplat());
    EXPECT_EQ(r.query.value("version"), StatisticInfo::appVersion());
    EXPECT_EQ(r.query.value("channel"), StatisticInfo::channelFlag());
    EXPECT_TRUE(r.headers.value("user-agent").endsWith(QStringLiteral("-SearchActivity")));
}

TEST_F(ActivityFetch, FailuresThrowNetOrServerErrorWithTheirCodes)
{
    struct Case {
        FakeService::Reply reply;
        // True where the HTTP status itself tells of failure (404). Replies that arrive but hold a
        // refusal or no JSON count as server errors.
        bool net;
    } cases[] = {
        {FakeService::Reply::json(R"({"status":0,"error":"closed"})"), false},
        {FakeService::Reply::text("not json"), false},
        {FakeService::Reply::text("gone", 404), true},
    };
    for (const Case& c : cases) {
        fake.route("GET", "/api/v3/activity/index", c.reply);
        // The return type is spelled out because braced lists are returned. A fetch that throws
        // nothing gives an empty reason and code 0, which match neither expected outcome.
        const auto outcome = offMain([]() -> std::pair<QString, quint32> {
            try {
                SearchActivityBLL().getActivityInfo();
            } catch (const HttpException& e) {
                return {e.reason(), e.errorCode()};
            } catch (const BaseException& e) {
                return {e.reason(), e.errorCode()};
            }
            return {};
        });
        EXPECT_EQ(outcome.first, c.net ? QStringLiteral("net error") : QStringLiteral("server error"));
        // The code is held unsigned: 4294967295 is -1 in 32 bits, and 4294967294 is -2.
        EXPECT_EQ(outcome.second, c.net ? 4294967295u : 4294967294u);
    }
    fake.route("GET", "/api/v3/activity/index", FakeService::Reply::json(R"({"status":1,"data":{"info":[]}})"));
    const auto empty = offMain([] { return std::shared_ptr<SearchActivityInfo>(SearchActivityBLL().getActivityInfo()); });
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->hasActivity);
}
