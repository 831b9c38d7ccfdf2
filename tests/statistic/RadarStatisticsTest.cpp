/*
 * Checks the radar statistics: the device model names, the compression values and the reports sent
 * for a start and a share. The device has to be made current before the events are raised, because
 * the model name in each report comes from it.
 */
#include "StatisticFixture.h"

#include "statistic/DoresoRecorderUtils.h"
#include "statistic/RadarStatistics.h"

#include <QUrlQuery>

TEST(DoresoRecorderUtils, ModelNamesAndCompression)
{
    EXPECT_EQ(DoresoRecorderUtils::GetPhoneType("iPad2,1"), "iPad 2 (WiFi)");
    EXPECT_EQ(DoresoRecorderUtils::GetPhoneType("iPhone5,1"), "iphone5(YD,LT)");
    EXPECT_EQ(DoresoRecorderUtils::GetPhoneType("i386"), "Simulator");
    // An unlisted model comes back unchanged.
    EXPECT_EQ(DoresoRecorderUtils::GetPhoneType("x86_64"), "x86_64");
    EXPECT_EQ(DoresoRecorderUtils::GetCompress(1), 6);
    EXPECT_EQ(DoresoRecorderUtils::GetCompress(2), 8);
    EXPECT_EQ(DoresoRecorderUtils::GetCompress(3), 10);
    // The default matches argument 2.
    EXPECT_EQ(DoresoRecorderUtils::GetCompress(), 8);
}

using RadarStatisticsTest = StatisticTest;

TEST_F(RadarStatisticsTest, EventsGoToTheConfiguredAddressEscaped)
{
    device.machine = "iPad2,1";
    platform::DeviceInfo::setCurrent(device);
    configure();
    RadarStatistics::ShareStatistics()->SenStaticStart();
    RadarStatistics::ShareStatistics()->SendStaticShare(QString());
    ASSERT_TRUE(waitForReports("/statistic/key/mxm", 2));
    QStringList kinds;
    for (const auto& r : sink->reportsTo("/statistic/key/mxm")) {
        const QUrlQuery q(QString::fromStdString(r.query));
        kinds.append(q.queryItemValue("stype"));
        EXPECT_EQ(q.queryItemValue("mdkey"), "");
        EXPECT_EQ(q.queryItemValue("model", QUrl::FullyDecoded), "iPad 2 (WiFi)");
        // The raw query is checked as well, since the decoded value above would hide missing
        // escapes.
        EXPECT_NE(r.query.find("model=iPad%202%20%28WiFi%29"), std::string::npos) << r.query;
    }
    // Sorted because the two reports may arrive in either order.
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"1", "7"}));
}
