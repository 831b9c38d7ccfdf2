#include "DemoService.h"

#include "CatalogueRoutes.h"
#include "CloudListRoutes.h"
#include "ConfigRoutes.h"
#include "SingerLibraryRoutes.h"
#include "SongRoutes.h"
#include "TrackerRoutes.h"

DemoService::DemoService(DemoCatalogue catalogue)
    : m_catalogue(std::move(catalogue))
{
    ConfigRoutes::install(m_router, m_catalogue);
    SingerLibraryRoutes::install(m_router, m_catalogue);
    TrackerRoutes::install(m_router, m_catalogue);
    SongRoutes::install(m_router, m_catalogue);
    CatalogueRoutes::install(m_router, m_catalogue);
    CloudListRoutes::install(m_router, m_cloudLists);
}

void DemoService::setBaseUrl(const std::string& baseUrl)
{
    m_catalogue.setBaseUrl(baseUrl);
    m_baseUrlFixed = true;
}

int DemoService::bind(int port)
{
    const int bound = m_router.bind(port);
    if (bound > 0 && !m_baseUrlFixed)
        m_catalogue.setBaseUrl("http://127.0.0.1:" + std::to_string(bound));
    return bound;
}
