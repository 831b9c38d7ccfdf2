#include "SharedDemoService.h"
#include "StatisticRoutes.h"

#include "foundation/NSDataCdnProtocol.h"
#include "foundation/StringTool.h"
#include "statistic/UserActionMgr.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <httplib.h>

// The demo host takes every report, answers the install time, and lists what it took, an action
// upload shown as its text.
TEST(DemoStatisticRoutes, TakesReportsAndListsThem)
{
    const TempHome home; // the frame's header names the account, read from its settings file
    DemoService& service = sharedDemoService();
    service.reports().clear();
    httplib::Client client(service.catalogue().baseUrl());

    const QByteArray frame = UserActionMgr::frame(
        NSDataCdnProtocol::compressData(StringTool::Unicode2GBK(QStringLiteral("a=1000&b=程序启动\r\na=1010"))));
    auto upload = client.Post("/app/i/dataflow.php?cmd=10001&imei=x", frame.toStdString(), "application/x-www-form-urlencoded");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->body, "ok");
    auto time = client.Get("/lifecycle/servertime.aspx");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->body, ReportSink::kServerTime);
    ASSERT_TRUE(client.Get("/Mobile/MobileStat.aspx?type=14&state=1"));

    auto list = client.Get(ReportSink::kListPath);
    ASSERT_TRUE(list);
    const QJsonArray reports = QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).array();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.at(0).toObject().value("text").toString(), QStringLiteral("a=1000&b=程序启动\r\na=1010"));
    EXPECT_EQ(reports.at(2).toObject().value("query").toString(), "type=14&state=1");

    // The configuration names the report addresses and lets every demo client report.
    const std::string entries = StatisticRoutes::configEntries(service.catalogue());
    EXPECT_NE(entries.find("<useractionsample2>100</useractionsample2>"), std::string::npos);
    EXPECT_NE(entries.find("<tno>" + service.catalogue().url("/statistic/key/tno") + "</tno>"), std::string::npos);
}
