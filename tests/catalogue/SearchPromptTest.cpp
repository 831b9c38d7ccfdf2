/*
 * Checks keyword suggestions from request to delegate. The fixture points the "topkeyword" entry
 * at a route of the loopback service, sends keywords through the shared client and records in
 * Heard what comes back. Tests of timing and headers go over HTTP, while the test of refused
 * replies hands bodies straight to didReceiveData. The client outlives each test, so TearDown has
 * to reset it.
 */
#include "ScriptedConfig.h"
#include "support/EmptyBundle.h"
#include "support/SettleWork.h"
#include "settings/ServiceFixture.h"

#include "catalogue/SearchPromptProtocol.h"

#include <gtest/gtest.h>

namespace {

struct Heard : SearchPromptProtocolDelegte {
    QList<QPair<QString, QStringList>> calls;
    void returnSearchDate(const QString& keyword, const QStringList& suggestions) override
    {
        calls.append({keyword, suggestions});
    }
};

// The HTTP jobs go to the loopback service, connected and inside the service region.
struct SearchPromptTest : ServiceTest {
    ScriptedConfig config;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<SearchPromptProtocol> client = SearchPromptProtocol::sharedSearchPromptProtocol();

    void SetUp() override
    {
        ServiceTest::SetUp();
        // The entry needs the service's own address, so it is loaded after the base SetUp and not
        // in the constructor.
        config.load({{"topkeyword", {service.url("/k.php"), "", ""}}});
        client->setSearchPromptProtocolDelegte(heard);
        // Each keyword answers with itself and "<keyword>!" ("slow" after a delay); the server
        // packs the reply with gzip since the job asks for it.
        service.route("GET", "/k.php", [](const FakeService::Request& r) {
            // The query value arrives decoded ("a%26b" reads as "a&b") and goes into the JSON
            // unescaped, so keywords used here must hold no quote or backslash.
            const QString k = r.query.value("keyword");
            auto reply = FakeService::Reply::json(
                QString(R"({"status": 1, "recordcount": 2, "data": [{"keyword": "%1", "songcount": 3},
                           {"keyword": "%1!"}]})")
                    .arg(k)
                    .toUtf8());
            // 300 ms is what lets "fast", sent second, be answered first.
            reply.delayMs = k == "slow" ? 300 : 0;
            return reply;
        });
    }
    void TearDown() override
    {
        client->reset();
        ServiceTest::TearDown();
    }
};

TEST_F(SearchPromptTest, Address)
{
    EXPECT_EQ(SearchPromptProtocol::searchPromptURL(), service.url("/k.php") + "?cmd=302");
    // The value "/bare" is no full address, so the entry's second field, the CDN address, is taken
    // instead.
    config.load({{"topkeyword", {"/bare", "http://cdn/k", ""}}});
    EXPECT_EQ(SearchPromptProtocol::searchPromptURL(), "http://cdn/k?cmd=302");
    CatalogueConfig::reset();
    const EmptyBundle noDeliveredConfiguration;
    CdnProtocol::reset();
    // With no source left for an address the result is empty, not a lone "?cmd=302".
    EXPECT_EQ(SearchPromptProtocol::searchPromptURL(), "");
}

TEST_F(SearchPromptTest, DelegateHearsTheTypedKeyword)
{
    client->SearchPromptHttpRe("a&b");
    // Read before events are processed: the call itself sets the key, not the reply.
    EXPECT_EQ(client->tempKey(), "a&b");
    ASSERT_TRUE(processEventsUntil([&] { return !heard->calls.isEmpty(); }));
    EXPECT_EQ(heard->calls[0].first, "a&b");
    EXPECT_EQ(heard->calls[0].second, QStringList({"a&b", "a&b!"}));
    const FakeService::Request asked = service.requestsTo("/k.php").value(0);
    // An unescaped "&" would end the keyword at "a" and start another parameter.
    EXPECT_EQ(asked.rawQuery(), "cmd=302&keyword=a%26b");
    EXPECT_EQ(asked.headers.value("accept-encoding"), "gzip");
    EXPECT_TRUE(asked.headers.value("user-agent").endsWith("-Search"));
    EXPECT_EQ(client->promptList()->recordcount, 2);
    EXPECT_EQ(client->promptList()->infos[0].songcount, 3);
}

TEST_F(SearchPromptTest, RepliesArriveInTheirOwnOrder)
{
    client->SearchPromptHttpRe("slow");
    client->SearchPromptHttpRe("fast");
    ASSERT_TRUE(processEventsUntil([&] { return heard->calls.size() == 2; }));
    EXPECT_EQ(heard->calls[0].first, "fast");
    // The late reply is still reported under its own keyword, although another request was made
    // after it.
    EXPECT_EQ(heard->calls[1].first, "slow");
    EXPECT_EQ(heard->calls[1].second, QStringList({"slow", "slow!"}));
}

TEST_F(SearchPromptTest, RepliesThatReachNobody)
{
    // A message is this prefix followed by the keyword. The cases fail in turn on status 0, an
    // empty list, a missing keyword, a foreign prefix and a body that is not JSON.
    const QString tag = QLatin1String(SearchPromptProtocol::kMessagePrefix);
    const struct {
        QByteArray body;
        QString message;
    } cases[] = {
        {R"({"status": 0, "error": "e", "data": [{"keyword": "x"}]})", tag + "k"},
        {R"({"status": 1, "data": []})", tag + "k"},
        {R"({"status": 1, "data": [{"keyword": "x"}]})", tag},
        {R"({"status": 1, "data": [{"keyword": "x"}]})", "other_k"},
        {"not json", tag + "k"},
    };
    for (const auto& c : cases)
        client->didReceiveData(c.body, c.message);
    EXPECT_TRUE(heard->calls.isEmpty());
    // A refused reply leaves no list behind either.
    EXPECT_FALSE(client->promptList());

    // Status 2 with data is accepted like status 1.
    client->didReceiveData(R"({"status": 2, "data": [{"keyword": "x"}]})", tag + "k");
    ASSERT_EQ(heard->calls.size(), 1);
    EXPECT_EQ(client->getSearchResultArray(), QStringList({"x"}));
}

TEST_F(SearchPromptTest, NoConfigurationShowsNothing)
{
    CatalogueConfig::setServerConfig({[] { return false; }, {}, {}, {}});
    client->SearchPromptHttpRe("k");
    // Pending work has to finish first, or the two checks for nothing would pass merely by being
    // early.
    EXPECT_TRUE(settleWork());
    EXPECT_TRUE(heard->calls.isEmpty());
    EXPECT_EQ(service.requestCount("/k.php"), 0);
}

} // namespace
