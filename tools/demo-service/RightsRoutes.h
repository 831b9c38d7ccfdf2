#pragma once

#include <string>

class DemoCatalogue;
class DemoRights;
class DemoRouter;

// The user-rights server (POST of an envelope to "/userright", named "privilegeserver" in the
// configuration document as host:port/path) and the hash-information service
// ("/QueryNameInfo.asp", which the client asks on its own fixed port).
class RightsRoutes {
public:
    static constexpr const char* kRightsPath = "/userright";
    static constexpr const char* kHashInfoPath = "/QueryNameInfo.asp";

    static void install(DemoRouter& router, const DemoRights& rights);
    // The configuration document's entry of the rights server.
    static std::string configEntries(const DemoCatalogue& catalogue);
    // The catalogue's songs as the hash service knows them: every second one charged.
    static DemoRights catalogueRights(const DemoCatalogue& catalogue);
};
