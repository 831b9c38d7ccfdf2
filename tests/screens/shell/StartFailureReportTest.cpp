/*
 * Checks the report sent after a failed start: the text that is signed, and the query that reaches
 * a service run by the test. The fixture points the service host at that service and gives the
 * settings an empty home, so the sender finds no stored user.
 */
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "screens/shell/StartFailureReport.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <thread>

class StartFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigProtocol::resetCache();
        ServiceHost::setOverride(service.baseUrl());
        FakeService::Reply reply = FakeService::Reply::text("ok");
        reply.headers.insert("Connection", "close"); // the service need not wait for a next request
        service.route("GET", StartFailureReport::kPath, reply);
    }
    void TearDown() override
    {
        ServiceHost::setOverride(QString());
        ConfigProtocol::resetCache();
    }
    TempHome home;
    FakeService service;
};

TEST_F(StartFailure, SigningTextPutsTheFieldsBehindTheKeyInOrder)
{
    // Behind the key stand 14, 0, 0 and 1, then the network 2, the version 1100, the user 0 and
    // the device 123, run together without separators.
    EXPECT_EQ(StartFailureReport::signingText("2", 1100, 0, "123"), "BcDwe#4978140012110001" "23");
}

// Without a stored user the report carries uid 0, and its md5 signs what it sends.
TEST_F(StartFailure, TheReportGoesOutWithItsSignedFields)
{
    // The join makes sure that send() has returned before the requests are counted.
    std::thread(&StartFailureReport::send).join();
    ASSERT_EQ(service.requestCount(StartFailureReport::kPath), 1);
    const FakeService::Request sent = service.requestsTo(StartFailureReport::kPath).first();
    const QString device = NSStringMD5::md5Decimal(StatisticInfo::udid());
    const QString net = StatisticInfo::networkType();
    EXPECT_EQ(sent.query.value("uid"), "0");
    EXPECT_EQ(sent.query.value("type"), "14");
    EXPECT_EQ(sent.query.value("state"), "0");
    EXPECT_EQ(sent.query.value("os"), "1");
    EXPECT_EQ(sent.query.value("para"), "0");
    EXPECT_EQ(sent.query.value("imei"), device);
    EXPECT_EQ(sent.query.value("net"), net);
    // Signed again from the values checked above, so a field that differs between query and
    // signature shows.
    EXPECT_EQ(sent.query.value("md5"),
              NSStringMD5::md5(StartFailureReport::signingText(net, StatisticInfo::appVersion().toInt(), 0, device)));
}
