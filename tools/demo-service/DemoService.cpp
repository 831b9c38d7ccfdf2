/*
 * Builds the service's parts and connects them. Each constructor fills the catalogue first, makes
 * the accounts and rights from it, and then registers the route modules, so the routes exist
 * before bind or usePort is called. The constructors differ only in whether the router is given a
 * listening socket. The address used in replies is held by the catalogue and passed on to the
 * accounts, so a change of address has to reach both.
 */
#include "DemoService.h"

#include "AccountRoutes.h"
#include "CatalogueRoutes.h"
#include "CloudListRoutes.h"
#include "ConfigRoutes.h"
#include "FeedbackRoutes.h"
#include "HomeRoutes.h"
#include "LyricRoutes.h"
#include "RightsRoutes.h"
#include "MVSearchRoutes.h"
#include "QQRoutes.h"
#include "ShareRoutes.h"
#include "SingerLibraryRoutes.h"
#include "SongRoutes.h"
#include "StatisticRoutes.h"
#include "TrackerRoutes.h"
#include "VideoRoutes.h"

// Members are initialised in the order the class declares them, so m_catalogue must stay declared
// before m_accounts and m_rights, which read it here.
DemoService::DemoService(DemoCatalogue catalogue, const std::string& accountsPath)
    : m_catalogue(std::move(catalogue))
    , m_cloudLists(CloudListService::kDefaultQuota, CloudListService::pathBeside(accountsPath))
    , m_accounts(std::make_unique<DemoAccounts>(accountsPath, m_catalogue.baseUrl()))
    , m_rights(RightsRoutes::catalogueRights(m_catalogue))
{
    installRoutes();
}

DemoService::DemoService(DemoCatalogue catalogue, const std::string& accountsPath, int listening)
    : m_catalogue(std::move(catalogue))
    , m_cloudLists(CloudListService::kDefaultQuota, CloudListService::pathBeside(accountsPath))
    , m_router(listening)
    , m_accounts(std::make_unique<DemoAccounts>(accountsPath, m_catalogue.baseUrl()))
    , m_rights(RightsRoutes::catalogueRights(m_catalogue))
{
    installRoutes();
}

void DemoService::installRoutes()
{
    AccountRoutes::install(m_router, *m_accounts);
    ConfigRoutes::install(m_router, m_catalogue);
    FeedbackRoutes::install(m_router);
    SingerLibraryRoutes::install(m_router, m_catalogue);
    TrackerRoutes::install(m_router, m_catalogue);
    SongRoutes::install(m_router, m_catalogue);
    CatalogueRoutes::install(m_router, m_catalogue);
    // Must come after CatalogueRoutes: both register some of the same commands, and the answers
    // from here are the ones to remain.
    HomeRoutes::install(m_router, m_catalogue);
    StatisticRoutes::install(m_router, m_reports);
    VideoRoutes::install(m_router, m_catalogue);
    MVSearchRoutes::install(m_router, m_catalogue);
    LyricRoutes::install(m_router, m_catalogue);
    CloudListRoutes::install(m_router, m_cloudLists);
    RightsRoutes::install(m_router, m_rights);
    ShareRoutes::install(m_router, m_catalogue);
    QQRoutes::install(m_router, m_catalogue);
}

// Assigns into the same m_rights object that RightsRoutes was given, so nothing is registered
// again.
void DemoService::catalogueMade() { m_rights = RightsRoutes::catalogueRights(m_catalogue); }

void DemoService::setBaseUrl(const std::string& baseUrl)
{
    m_catalogue.setBaseUrl(baseUrl);
    m_accounts->setBaseUrl(m_catalogue.baseUrl());
    // Keeps usePort from putting the loopback address back when a port is bound later.
    m_baseUrlFixed = true;
}

int DemoService::bind(int port) { return usePort(m_router.bind(port)); }

int DemoService::usePort(int bound)
{
    // A failed bind (-1) leaves both addresses as they were.
    if (bound > 0 && !m_baseUrlFixed) {
        m_catalogue.setBaseUrl("http://127.0.0.1:" + std::to_string(bound));
        m_accounts->setBaseUrl(m_catalogue.baseUrl());
    }
    return bound;
}
