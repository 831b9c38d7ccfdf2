#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The configuration service (version "cmd=600", document "cmd=601") and the region check
// ("cmd=508", always inside the region). The document points every catalogue service back at
// the demo host.
class ConfigRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    static std::string versionReply(const DemoCatalogue& catalogue);
    static std::string document(const DemoCatalogue& catalogue);
    static std::string regionReply();
};
