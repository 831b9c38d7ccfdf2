#pragma once

#include "DemoAccounts.h"
#include "CloudListService.h"
#include "DemoCatalogue.h"
#include "DemoRights.h"
#include "DemoRouter.h"
#include "ReportSink.h"

#include <memory>
#include <string>

// The whole demo service: the catalogue and the router with every route module installed.
// main() serves it on the service host; tests serve it on a free loopback port.
class DemoService {
public:
    // The accounts live in the file at accountsPath and the cloud lists in a file beside it
    // (CloudListService::pathBeside); an empty path keeps both in memory.
    explicit DemoService(DemoCatalogue catalogue, const std::string& accountsPath = {});
    // Serves on a socket listening already (listenOnServicePort, then usePort), which it then
    // owns.
    DemoService(DemoCatalogue catalogue, const std::string& accountsPath, int listening);

    // The address clients reach the service at, when it is not the bound loopback port.
    void setBaseUrl(const std::string& baseUrl);
    // Binds 127.0.0.1:port (0 picks a free port). Unless a base URL was set, the addresses the
    // service hands out name http://127.0.0.1:<bound port>. The bound port, or -1.
    int bind(int port);
    // As bind, for the port the server was bound to elsewhere (-1: it could not be); returns it.
    int usePort(int bound);

    // The songs' rights follow the catalogue's songs: after songs made once the service was
    // built (a service that binds before it makes them), before it runs.
    void catalogueMade();

    DemoCatalogue& catalogue() { return m_catalogue; }
    DemoRouter& router() { return m_router; }
    // The reports the statistics services took.
    ReportSink& reports() { return m_reports; }
    DemoAccounts& accounts() { return *m_accounts; }
    CloudListService& cloudLists() { return m_cloudLists; }

private:
    void installRoutes();

    DemoCatalogue m_catalogue;
    CloudListService m_cloudLists;
    DemoRouter m_router;
    ReportSink m_reports;
    std::unique_ptr<DemoAccounts> m_accounts;
    DemoRights m_rights;
    bool m_baseUrlFixed = false;
};
