#pragma once

#include <optional>
#include <string>

class DemoCatalogue;
class DemoRouter;

// The configuration service (version "cmd=600", document "cmd=601") and the region check
// ("cmd=508", always inside the region). The document points every catalogue service back at
// the demo host. With a splash mode it also names the launch splash service ("cmd=510"), whose
// reply offers a picture of the demo host for every day.
class ConfigRoutes {
public:
    static constexpr const char* kSplashPath = "/splash/";
    static constexpr int kSplashId = 1;

    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    static std::string versionReply(const DemoCatalogue& catalogue);
    static std::string document(const DemoCatalogue& catalogue);
    static std::string regionReply();
    // The splash reply of a mode: "plain", or "nested-N", the same reply grown to N bytes by a
    // member of arrays that each hold an empty array, as a hostile service would send it; nothing
    // for another mode.
    static std::optional<std::string> splashReply(const DemoCatalogue& catalogue, const std::string& mode);
    // The modes, for the service's usage line.
    static const char* splashModeNames() { return "plain, nested-N"; }
};
