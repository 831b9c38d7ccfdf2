#pragma once

#include "foundation/StatisticInfo.h"
#include "platform/DeviceInfo.h"
#include "platform/ManualClock.h"
#include "settings/ServiceFixture.h"
#include "statistic/ActionRecordData.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/StatisticMgr.h"
#include "statistic/StatisticUser.h"
#include "statistic/UserActionMgr.h"
#include "statistic/UserActionRecord.h"
#include "statistic/UserActionStatistic.h"
#include "statistic/UserLifeStatistic.h"
#include "support/OffMain.h"
#include "support/StatisticService.h"
#include "support/TestDevice.h"

#include <QFile>

#include <future>

// A loopback service that takes every report (as the demo service does), a manual clock, a fixed
// device, the region settled inside, and fresh statistics singletons.
class StatisticTest : public ServiceTest {
protected:
    static constexpr const char* kDevice = kTestDeviceIdentifier;

    void SetUp() override
    {
        ServiceTest::SetUp();
        platform::Clock::setInstance(clock);
        platform::DeviceInfo::setCurrent(device);
        StatisticInfo::initChannelCode();
        MXConfigure::ShareConfigure()->setChinaUserFlag(1);
        serveStatistics(service, sink);
        resetAll();
    }
    void TearDown() override
    {
        resetAll();
        StatisticUser::setSource(nullptr);
        StatisticInfo::resetChannelCode();
        platform::DeviceInfo::setCurrent(std::nullopt);
        ServiceTest::TearDown();
    }

    static void resetAll()
    {
        UserActionMgr::resetInstance();
        StatisticMgr::resetInstance();
        RealtimeMonitor::resetInstance();
        PlayStatisticMgr::resetInstance();
        UserLifeStatistic::resetInstance();
        UserActionStatistic::resetInstance();
        AppCommonInfo::resetInstance();
        ActionRecordData::resetInstance();
        UserActionRecord::resetForTests();
        StatisticMgr::resetUserActiveOnce();
        StatisticMgr::setAlreadySentLoginSuccess(false);
        StatisticDatabase::install({});
    }

    // Stores a server configuration with the report addresses of the fake service and extra
    // elements, as the last run would have left it.
    void configure(const QByteArray& extra = {}, bool withStatistics = true)
    {
        QFile file(ConfigProtocol::GetCDNConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ServiceRoutes::document(1, (withStatistics ? statisticsConfigEntries(service) : QByteArray()) + extra));
        file.close();
        CdnProtocol::reset();
        CdnProtocol::cndprotocol()->CDNConfigPath(); // loaded, as start-up does
    }


    // Waits until n reports reached path.
    bool waitForReports(const char* path, std::size_t n = 1, int timeoutMs = kPatientWaitMs)
    {
        return processEventsUntil([&] { return sink->reportsTo(path).size() >= n; }, timeoutMs);
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::DeviceInfo device = testTablet();
    std::shared_ptr<ReportSink> sink = std::make_shared<ReportSink>();
};
