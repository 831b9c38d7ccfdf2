#pragma once

namespace httplib {
class Server;
}
class DemoCatalogue;

// Puts the demo catalogue's routes on a server; the catalogue must outlive it. Only the
// catalogue's own paths are taken, so other routes of the same server stay theirs.
class DemoCatalogueRoutes {
public:
    DemoCatalogueRoutes() = delete;
    static void add(httplib::Server& server, const DemoCatalogue& catalogue);
};
