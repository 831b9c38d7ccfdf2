#pragma once

#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/StatisticService.h"

#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticConfig.h"

#include <QFile>

#include <string>

// The real-time monitor as the statistics start-up makes it, inside the region and sampling every
// event, reporting to a sink on the fake service (which the service host must name). A server
// configuration that says so is written first. Makes the monitor afresh, and drops it when it goes.
class MonitorSink {
public:
    explicit MonitorSink(FakeService& service)
    {
        serveStatistics(service, sink);
        QFile file(ConfigProtocol::GetCDNConfigPath());
        if (file.open(QIODevice::WriteOnly))
            file.write("<config><status>1</status><configversion>1</configversion>" + statisticsConfigEntries(service)
                       + "</config>");
        file.close();
        CdnProtocol::reset();
        MXConfigure::ShareConfigure()->setChinaUserFlag(1);
        // A monitor an earlier test of this process left would keep its own service, samples and
        // every-fifth counters.
        RealtimeMonitor::resetInstance();
        RealtimeMonitor::realtimeMonitor();
    }
    ~MonitorSink() { RealtimeMonitor::resetInstance(); }

    // The success states of the events of this type received so far, in order ("1" and "0").
    std::string states(int type) const
    {
        const std::string mark = "&type=" + std::to_string(type) + "&";
        std::string found;
        for (const auto& report : sink->reportsTo(StatisticConfig::kMonitorPath)) {
            if (report.query.find(mark) != std::string::npos)
                found += report.query.find("&state=1&") != std::string::npos ? '1' : '0';
        }
        return found;
    }
    // Turns the main loop until exactly these states have arrived for the type.
    bool waitFor(int type, const std::string& expected) const
    {
        return processEventsUntil([&] { return states(type) == expected; });
    }

    std::shared_ptr<ReportSink> sink = std::make_shared<ReportSink>();
};
