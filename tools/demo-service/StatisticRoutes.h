#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;
class ReportSink;

// The statistics, monitor, log and lifecycle services on the demo host: every report is taken
// by the sink, and the sink's list is served at ReportSink::kListPath.
class StatisticRoutes {
public:
    static void install(DemoRouter& router, ReportSink& sink);
    // Elements of the server configuration naming the report addresses and sample values.
    static std::string configEntries(const DemoCatalogue& catalogue);
};
